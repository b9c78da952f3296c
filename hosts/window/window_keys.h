// What the window's key presses become: keys for the PC keyboard buffer, or the host's own keys.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host.h"

// A key press in the window: an event for the core, the window's own fullscreen toggle, or
// neither. F11 and Alt+Enter toggle fullscreen, F12 asks for a screenshot, F9 freezes and
// resumes the machine, F7 and F8 halve and double the clock's speed; these never reach the
// program.
struct WindowKey {
    bool toggle_fullscreen = false;
    std::optional<HostEvent> event;
};

// A key press (SDL key code and modifiers). Printable characters come through text input
// instead and are ignored here, so every layout and the keypad give what they show.
WindowKey translate_window_key(int32_t sdl_keycode, uint16_t sdl_modifiers);
