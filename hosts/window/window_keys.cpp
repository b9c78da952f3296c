/*
 * Turns SDL key presses and typed text into keys for the program or actions of the host. A press
 * can come through twice: first as a key code, where printable keys give an empty result, then as
 * the text it typed. Nothing is remembered between the two, so the caller must pass the scan code
 * and modifiers of the press along with its text.
 */
#include "hosts/window/window_keys.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <string>

#include "platform/utf8.h"

namespace {

WindowKey deliver(PcKey key) { return {false, HostEvent{HostEventKind::key, key}}; }
WindowKey host_key(HostEventKind kind) { return {false, HostEvent{kind, {}}}; }
constexpr WindowKey fullscreen_toggle{true, std::nullopt};

// The keypad's arrows when Num Lock is off (with it on they type digits through text input).
WindowKey keypad_key(int32_t keycode) {
    switch (keycode) {
        case SDLK_KP_8:
            return deliver(pc_key::up);
        case SDLK_KP_2:
            return deliver(pc_key::down);
        case SDLK_KP_4:
            return deliver(pc_key::left);
        case SDLK_KP_6:
            return deliver(pc_key::right);
        default:
            return {};
    }
}

// One character outside ASCII: a letter of a non-Latin layout (or a symbol no program takes).
bool one_non_ascii_character(std::string_view utf8) {
    // The cast matters where char is signed: a lead byte such as 0xD1 would be negative and pass
    // for ASCII.
    if (utf8.empty() || static_cast<uint8_t>(utf8[0]) < 0x80) return false;
    // The lead byte's length must cover the whole text, so two characters typed at once do not
    // count as one.
    return utf8_sequence_length(static_cast<uint8_t>(utf8[0])) == utf8.size();
}

}  // namespace

WindowKey translate_window_key(int32_t keycode, uint16_t modifiers) {
    bool alt = (modifiers & KMOD_ALT) != 0;
    switch (keycode) {
        case SDLK_F11:
            return fullscreen_toggle;
        case SDLK_F12:
            return host_key(HostEventKind::screenshot);
        case SDLK_F10:
            return host_key(HostEventKind::record);
        case SDLK_F9:
            return host_key(HostEventKind::freeze);
        case SDLK_F6:
            return host_key(HostEventKind::normal_speed);
        case SDLK_F7:
            return host_key(HostEventKind::slower);
        case SDLK_F8:
            return host_key(HostEventKind::faster);
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Tested before Enter is delivered, so the program never sees the Enter of Alt+Enter.
            if (alt) return fullscreen_toggle;
            return deliver(pc_key::enter);
        case SDLK_ESCAPE:
            return deliver(pc_key::esc);
        case SDLK_BACKSPACE:
            return deliver(pc_key::backspace);
        case SDLK_TAB:
            return deliver(pc_key::tab);
        case SDLK_UP:
            return deliver(pc_key::up);
        case SDLK_DOWN:
            return deliver(pc_key::down);
        case SDLK_LEFT:
            return deliver(pc_key::left);
        case SDLK_RIGHT:
            return deliver(pc_key::right);
        default:
            break;
    }
    if ((modifiers & KMOD_NUM) == 0) return keypad_key(keycode);
    return {};
}

std::vector<PcKey> translate_typed_text(std::string_view utf8, int32_t sdl_scancode,
                                        uint16_t sdl_modifiers) {
    // SDL numbers A to Z without gaps. SDL_SCANCODE_UNKNOWN lies outside them, so text with no
    // known press stays as typed.
    bool letter_key = sdl_scancode >= SDL_SCANCODE_A && sdl_scancode <= SDL_SCANCODE_Z;
    // AltGr picks a layout's third symbol on a key (€ on E), not its letter.
    bool alt_gr = (sdl_modifiers & (KMOD_RALT | KMOD_MODE)) != 0;
    if (!letter_key || alt_gr || !one_non_ascii_character(utf8)) return translate_text_input(utf8);
    // Shift and Caps Lock cancel each other out.
    bool upper = ((sdl_modifiers & KMOD_SHIFT) != 0) != ((sdl_modifiers & KMOD_CAPS) != 0);
    // For "ь" on the M key the offset is 12, giving 'm', or 'M' with Shift.
    char letter = static_cast<char>((upper ? 'A' : 'a') + (sdl_scancode - SDL_SCANCODE_A));
    return translate_text_input(std::string(1, letter));
}
