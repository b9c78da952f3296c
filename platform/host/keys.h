// What the hosts' keyboard events become in the PC keyboard buffer: the ASCII code and the scan
// code the BIOS would store for the key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct PcKey {
    uint8_t ascii = 0;  // 0 for an extended key
    uint8_t scan = 0;
    friend bool operator==(const PcKey&, const PcKey&) = default;
};

// What a key press in the window does. Everything but deliver is the host's own key and never
// reaches the program: F11 and Alt+Enter toggle fullscreen, F12 saves a screenshot, F9 freezes
// and resumes the machine, F7 and F8 halve and double the clock's speed.
enum class WindowKeyAction { ignore, deliver, toggle_fullscreen, screenshot, freeze, slower, faster };

struct WindowKey {
    WindowKeyAction action = WindowKeyAction::ignore;
    PcKey key;
};

// A key press in the window (SDL key code and modifiers). Printable characters come through
// text input instead and are ignored here, so every layout and the keypad give what they show.
WindowKey translate_window_key(int32_t sdl_keycode, uint16_t sdl_modifiers);
// The clock's speed after F7 (slower: halved) or F8 (faster: doubled), kept within 0.1 to 100
// as --speed is.
double stepped_speed(double speed, WindowKeyAction action);
// Text typed in the window (UTF-8) as keys: one per character the DOS code page has.
std::vector<PcKey> translate_text_input(std::string_view utf8);

struct TerminalKeys {
    std::vector<PcKey> keys;
    bool interrupt = false;  // Ctrl-C came: the program ends as on SIGINT
    size_t consumed = 0;     // bytes used; the rest is an unfinished sequence to read again
};

// Bytes read from a raw terminal as keys. An Esc, an escape sequence or a UTF-8 character cut
// off at the end is left unconsumed unless input_at_rest (nothing more came): then a lone Esc is
// the Esc key and an unfinished sequence is dropped.
TerminalKeys translate_terminal_bytes(std::string_view bytes, bool input_at_rest);
