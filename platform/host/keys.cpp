/*
 * Turns window key presses, typed UTF-8 text and raw terminal bytes into PC key codes. A window
 * gives two streams: translate_window_key takes keys that type no text, and translate_text_input
 * takes the characters. A terminal gives one stream, which translate_terminal_bytes cuts into
 * control bytes, escape sequences and characters. No state is kept between calls, so the caller
 * must present unconsumed terminal bytes again, ahead of newer ones.
 */
#include "platform/host/keys.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <string>

#include "platform/cp866.h"

namespace {

constexpr PcKey esc_key{27, 0x01};
constexpr PcKey enter_key{13, 0x1C};
constexpr PcKey backspace_key{8, 0x0E};
constexpr PcKey tab_key{9, 0x0F};
constexpr PcKey up_key{0, 0x48};
constexpr PcKey down_key{0, 0x50};
constexpr PcKey left_key{0, 0x4B};
constexpr PcKey right_key{0, 0x4D};

WindowKey deliver(PcKey key) { return {WindowKeyAction::deliver, key}; }

// The keypad's arrows when Num Lock is off (with it on they type digits through text input).
WindowKey keypad_key(int32_t keycode) {
    switch (keycode) {
        case SDLK_KP_8: return deliver(up_key);
        case SDLK_KP_2: return deliver(down_key);
        case SDLK_KP_4: return deliver(left_key);
        case SDLK_KP_6: return deliver(right_key);
        default: return {};
    }
}

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot start one.
size_t utf8_length(uint8_t lead) {
    // C0 and C1 could start only overlong forms and bytes above F4 would pass U+10FFFF, so these
    // get 0. ASCII gets 0 too, so callers must handle bytes below 0x80 first.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// One character in the DOS code page as a key; nothing for one it lacks.
void push_character(std::string_view utf8, std::vector<PcKey>& keys) {
    std::string bytes;
    if (!utf8_to_cp866(utf8, bytes) || bytes.size() != 1) return;
    if (bytes[0] == '?' && utf8 != "?") return;  // not in the code page
    keys.push_back({static_cast<uint8_t>(bytes[0]), 0});
}

// CR and LF both become Enter, and 127 and 8 both Backspace, as terminals differ in what they
// send. Other control bytes keep their code without a scan code: Ctrl-A gives {1, 0}.
PcKey control_key(uint8_t byte) {
    switch (byte) {
        case 13:
        case 10: return enter_key;
        case 127:
        case 8: return backspace_key;
        case 9: return tab_key;
        default: return {byte, 0};
    }
}

// Only the final byte counts, so ESC [ 1 ; 5 A is Up just as ESC [ A is. An unknown final byte
// gives scan 0, which the caller drops.
PcKey sequence_key(char final_byte) {
    switch (final_byte) {
        case 'A': return up_key;
        case 'B': return down_key;
        case 'C': return right_key;
        case 'D': return left_key;
        default: return {};
    }
}

// Length of the escape sequence at the start of bytes (ESC [ ... final, or ESC O final);
// 0 when it is cut off.
size_t sequence_length(std::string_view bytes) {
    // Reads the second byte unchecked, so the caller must pass at least two.
    if (bytes[1] == 'O') return bytes.size() >= 3 ? 3 : 0;
    for (size_t i = 2; i < bytes.size(); ++i) {
        auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte >= 0x40 && byte <= 0x7E) return i + 1;
        // The offending byte is left to be read as input of its own. The byte before it is then
        // '[' or a parameter, which names no key, so the broken sequence yields nothing.
        if (byte < 0x20 || byte > 0x3F) return i;  // malformed: ends before this byte
    }
    return 0;
}

}  // namespace

WindowKey translate_window_key(int32_t keycode, uint16_t modifiers) {
    bool alt = (modifiers & KMOD_ALT) != 0;
    switch (keycode) {
        case SDLK_F11: return {WindowKeyAction::toggle_fullscreen, {}};
        case SDLK_F12: return {WindowKeyAction::screenshot, {}};
        case SDLK_F9: return {WindowKeyAction::freeze, {}};
        case SDLK_F7: return {WindowKeyAction::slower, {}};
        case SDLK_F8: return {WindowKeyAction::faster, {}};
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (alt) return {WindowKeyAction::toggle_fullscreen, {}};
            return deliver(enter_key);
        case SDLK_ESCAPE: return deliver(esc_key);
        case SDLK_BACKSPACE: return deliver(backspace_key);
        case SDLK_TAB: return deliver(tab_key);
        case SDLK_UP: return deliver(up_key);
        case SDLK_DOWN: return deliver(down_key);
        case SDLK_LEFT: return deliver(left_key);
        case SDLK_RIGHT: return deliver(right_key);
        default: break;
    }
    if ((modifiers & KMOD_NUM) == 0) return keypad_key(keycode);
    return {};
}

double stepped_speed(double speed, WindowKeyAction action) {
    constexpr double slowest = 0.1;
    constexpr double fastest = 100;
    if (action == WindowKeyAction::slower) speed /= 2;
    if (action == WindowKeyAction::faster) speed *= 2;
    // At a limit a step is cut short, so the opposite step need not undo it: 64 doubled gives 100,
    // and halving that gives 50.
    return std::clamp(speed, slowest, fastest);
}

std::vector<PcKey> translate_text_input(std::string_view utf8) {
    std::vector<PcKey> keys;
    size_t at = 0;
    while (at < utf8.size()) {
        auto lead = static_cast<uint8_t>(utf8[at]);
        size_t length = lead < 0x80 ? 1 : utf8_length(lead);
        // A bad or cut-off character ends the text here, keeping the keys already made.
        if (length == 0 || at + length > utf8.size()) break;
        push_character(utf8.substr(at, length), keys);
        at += length;
    }
    return keys;
}

TerminalKeys translate_terminal_bytes(std::string_view bytes, bool input_at_rest) {
    TerminalKeys result;
    // A reference, so every return reports how far reading got.
    size_t& at = result.consumed;
    while (at < bytes.size()) {
        std::string_view rest = bytes.substr(at);
        auto byte = static_cast<uint8_t>(rest[0]);
        // Keys before Ctrl-C are kept; bytes after it stay unconsumed.
        if (byte == 3) {
            result.interrupt = true;
            ++at;
            return result;
        }
        if (byte == 27) {
            if (rest.size() == 1) {
                // A lone Esc may be the first byte of an arrow key whose rest has not arrived, so
                // it waits until input is at rest.
                if (!input_at_rest) return result;
                result.keys.push_back(esc_key);
                ++at;
                continue;
            }
            // Only the Esc is used up here; the next byte is read on its own, so ESC x gives Esc
            // and then x.
            if (rest[1] != '[' && rest[1] != 'O') {
                result.keys.push_back(esc_key);
                ++at;
                continue;
            }
            size_t length = sequence_length(rest);
            if (length == 0) {
                // Consuming the remainder keeps a sequence that will not be finished from blocking
                // the input that comes after it.
                if (input_at_rest) at = bytes.size();
                return result;
            }
            PcKey key = sequence_key(rest[length - 1]);
            if (key.scan != 0) result.keys.push_back(key);
            at += length;
            continue;
        }
        if (byte < 0x80) {
            result.keys.push_back(byte < 0x20 || byte == 127 ? control_key(byte) : PcKey{byte, 0});
            ++at;
            continue;
        }
        size_t length = utf8_length(byte);
        // Skipping a single byte lets reading pick up again at the next valid character.
        if (length == 0) {
            ++at;
            continue;
        }
        if (rest.size() < length) {
            if (input_at_rest) at = bytes.size();
            return result;
        }
        push_character(rest.substr(0, length), result.keys);
        at += length;
    }
    return result;
}
