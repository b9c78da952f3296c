// What the window's key presses become: keys for the PC keyboard buffer, or the host's own keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host.h"

// A key press in the window: an event for the core, the window's own fullscreen toggle, or
// neither. F11 and Alt+Enter toggle fullscreen, F12 asks for a screenshot, F9 freezes and
// resumes the machine, F7 and F8 step the clock's speed down and up, F6 puts it back to 1x;
// these never reach the program.
struct WindowKey {
    bool toggle_fullscreen = false;
    std::optional<HostEvent> event;
};

// A key press (SDL key code and modifiers). Printable characters come through text input
// instead and are ignored here, so every layout and the keypad give what they show.
WindowKey translate_window_key(int32_t sdl_keycode, uint16_t sdl_modifiers);

// The text a key press typed (SDL text input), with the SDL scan code and modifiers of that
// press. A letter key on a layout whose letters are not Latin (the Russian M key types "ь")
// gives the Latin letter printed at its place on a PC keyboard, so that the programs' letter
// keys work from the same keys on every layout; digits, symbols and the letters of Latin
// layouts stay as typed.
std::vector<PcKey> translate_typed_text(std::string_view utf8, int32_t sdl_scancode,
                                        uint16_t sdl_modifiers);
