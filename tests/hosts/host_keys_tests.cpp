#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_keys.h"
#include "hosts/window/window_keys.h"

namespace {

// The BIOS codes written out, so a wrong constant in the code cannot pass unnoticed.
constexpr PcKey esc{27, 0x01};
constexpr PcKey enter{13, 0x1C};
constexpr PcKey backspace{8, 0x0E};
constexpr PcKey tab{9, 0x0F};
constexpr PcKey up{0, 'H'};
constexpr PcKey down{0, 'P'};
constexpr PcKey left{0, 'K'};
constexpr PcKey right{0, 'M'};

// What a key press should do: deliver a key, toggle fullscreen, or nothing.
enum class Does { deliver, toggle_fullscreen, ignore };

PcKey ch(char c) { return {static_cast<uint8_t>(c), 0}; }

struct WindowCase {
    int32_t keycode;
    uint16_t modifiers;
    Does does;
    PcKey key;
};

TEST(WindowKeys, KeyPressesBecomePcKeysOrHostActions) {
    const WindowCase cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, Does::deliver, esc},
        {SDLK_RETURN, KMOD_NONE, Does::deliver, enter},
        {SDLK_KP_ENTER, KMOD_NUM, Does::deliver, enter},
        {SDLK_BACKSPACE, KMOD_NONE, Does::deliver, backspace},
        {SDLK_TAB, KMOD_NONE, Does::deliver, tab},
        {SDLK_UP, KMOD_NONE, Does::deliver, up},
        {SDLK_DOWN, KMOD_NONE, Does::deliver, down},
        {SDLK_LEFT, KMOD_NONE, Does::deliver, left},
        {SDLK_RIGHT, KMOD_NONE, Does::deliver, right},
        // The keypad's arrows without Num Lock; with it the digits come as text.
        {SDLK_KP_8, KMOD_NONE, Does::deliver, up},
        {SDLK_KP_6, KMOD_NONE, Does::deliver, right},
        {SDLK_KP_8, KMOD_NUM, Does::ignore, {}},
        // Host keys never reach the program.
        {SDLK_RETURN, KMOD_LALT, Does::toggle_fullscreen, {}},
        {SDLK_RETURN, KMOD_RALT, Does::toggle_fullscreen, {}},
        {SDLK_F11, KMOD_NONE, Does::toggle_fullscreen, {}},
        // Printable keys come through text input, not here.
        {SDLK_a, KMOD_NONE, Does::ignore, {}},
        {SDLK_KP_PLUS, KMOD_NUM, Does::ignore, {}},
        {SDLK_SPACE, KMOD_NONE, Does::ignore, {}},
    };
    for (const WindowCase& c : cases) {
        WindowKey got = translate_window_key(c.keycode, c.modifiers);
        EXPECT_EQ(got.toggle_fullscreen, c.does == Does::toggle_fullscreen)
            << "key " << c.keycode << " mod " << c.modifiers;
        std::optional<HostEvent> wanted;
        if (c.does == Does::deliver) wanted = HostEvent{HostEventKind::key, c.key};
        EXPECT_EQ(got.event, wanted) << "key " << c.keycode << " mod " << c.modifiers;
    }
}

TEST(WindowKeys, TextInputGivesCodePageCharacters) {
    EXPECT_EQ(translate_text_input("+*/ -"),
              (std::vector<PcKey>{ch('+'), ch('*'), ch('/'), ch(' '), ch('-')}));
    // Cyrillic in CP866: А is 0x80, я is 0xEF; a character the code page lacks is dropped.
    EXPECT_EQ(translate_text_input("Ая€?"), (std::vector<PcKey>{{0x80, 0}, {0xEF, 0}, ch('?')}));
}

// A letter key of a non-Latin layout types the Latin letter at its place; what Latin layouts,
// digits, symbols, AltGr and text from no key press type stays as typed.
TEST(WindowKeys, LetterKeysGiveTheirLatinLetterOnEveryLayout) {
    struct Case {
        const char* typed;
        SDL_Scancode scancode;
        uint16_t modifiers;
        std::vector<PcKey> keys;
    };
    const Case cases[] = {
        {"ь", SDL_SCANCODE_M, KMOD_NONE, {ch('m')}},  // Russian: M opens the settings
        {"Ь", SDL_SCANCODE_M, KMOD_LSHIFT, {ch('M')}},
        {"Ы", SDL_SCANCODE_S, KMOD_CAPS, {ch('S')}},
        {"ы", SDL_SCANCODE_S, KMOD_CAPS | KMOD_RSHIFT, {ch('s')}},
        {"ф", SDL_SCANCODE_A, KMOD_NUM, {ch('a')}},
        {"ω", SDL_SCANCODE_V, KMOD_NONE, {ch('v')}},  // Greek
        {"m", SDL_SCANCODE_M, KMOD_NONE, {ch('m')}},
        {",", SDL_SCANCODE_M, KMOD_NONE, {ch(',')}},  // French: M's place types a comma
        {"m", SDL_SCANCODE_SEMICOLON, KMOD_NONE, {ch('m')}},
        {"ж", SDL_SCANCODE_SEMICOLON, KMOD_NONE, {{0xA6, 0}}},
        {"+", SDL_SCANCODE_EQUALS, KMOD_LSHIFT, {ch('+')}},
        {"*", SDL_SCANCODE_KP_MULTIPLY, KMOD_NUM, {ch('*')}},
        {"7", SDL_SCANCODE_7, KMOD_NONE, {ch('7')}},
        {"€", SDL_SCANCODE_E, KMOD_RALT, {}},
        {"€", SDL_SCANCODE_E, KMOD_MODE, {}},
        {"ь", SDL_SCANCODE_UNKNOWN, KMOD_NONE, {{0xEC, 0}}},
        {"ьы", SDL_SCANCODE_M, KMOD_NONE, {{0xEC, 0}, {0xEB, 0}}},  // composed text
    };
    for (const Case& c : cases)
        EXPECT_EQ(translate_typed_text(c.typed, c.scancode, c.modifiers), c.keys)
            << c.typed << " from scan code " << c.scancode << " mod " << c.modifiers;
}

struct TerminalCase {
    std::string bytes;
    bool at_rest;
    std::vector<PcKey> keys;
    size_t kept;  // bytes left for the next read
    bool interrupt = false;
};

TEST(TerminalKeys, ByteSequencesBecomePcKeys) {
    const TerminalCase cases[] = {
        {"a+*/ ", false, {ch('a'), ch('+'), ch('*'), ch('/'), ch(' ')}, 0},
        {"\r\n\x7f\b\t", false, {enter, enter, backspace, backspace, tab}, 0},
        {"\x1b[A\x1b[B\x1b[C\x1b[D", false, {up, down, right, left}, 0},
        {"\x1bOA\x1bOD", false, {up, left}, 0},  // application cursor mode
        {"\x1b[1;5A", false, {up}, 0},           // a modifier does not matter
        {"\x1b[5~x", false, {ch('x')}, 0},       // sequences of other keys are dropped
        {"\x1b", true, {esc}, 0},                // a lone Esc
        {"\x1b", false, {}, 1},                  // ... or the start of a sequence
        {"q\x1b[", false, {ch('q')}, 2},         // a sequence cut off waits for the rest
        {"q\x1b[", true, {ch('q')}, 0},          // ... unless no more came
        {"\x1b\x1b[A", false, {esc, up}, 0},
        {"\x1bx", false, {esc, ch('x')}, 0},
        {"\xd0\x90\xd1", false, {{0x80, 0}}, 1},  // UTF-8: А, then half a character
        {"\xd1\x8f", false, {{0xEF, 0}}, 0},
        {"ab\x03z", false, {ch('a'), ch('b')}, 1, true},  // Ctrl-C ends the program
    };
    for (const TerminalCase& c : cases) {
        TerminalKeyDecoder decoder;
        TerminalKeys got = decoder.decode(c.bytes, c.at_rest);
        std::string shown;
        for (unsigned char byte : c.bytes)
            shown += byte < 0x20 ? "^" + std::to_string(byte) : std::string(1, byte);
        EXPECT_EQ(got.keys, c.keys) << shown;
        EXPECT_EQ(decoder.kept(), c.kept) << shown;
        EXPECT_EQ(got.interrupt, c.interrupt) << shown;
        EXPECT_TRUE(got.requests.empty()) << shown;
    }
}

// F6, F7, F8, F9, F10, F12 are the host's, with or without a modifier; other function keys are
// dropped.
TEST(TerminalKeys, HostKeysBecomeRequestsNotKeys) {
    using K = HostEventKind;
    struct Case {
        std::string bytes;
        std::vector<HostEventKind> requests;
        std::vector<PcKey> keys;
    };
    const Case cases[] = {
        {"\x1b[18~\x1b[19~\x1b[20~\x1b[24~", {K::slower, K::faster, K::freeze, K::screenshot}, {}},
        {"\x1b[24;2~x", {K::screenshot}, {ch('x')}},
        {"\x1b[17~\x1b[17;5~", {K::normal_speed, K::normal_speed}, {}},
        {"\x1b[21~\x1b[21;2~", {K::record, K::record}, {}},
        {"\x1b[23~\x1b[15~", {}, {}},  // F11, F5
        {"\x1b[2", {}, {}},            // cut off: waits for the rest
    };
    for (const Case& c : cases) {
        TerminalKeys got = TerminalKeyDecoder().decode(c.bytes, false);
        EXPECT_EQ(got.requests, c.requests) << c.bytes.substr(1);
        EXPECT_EQ(got.keys, c.keys) << c.bytes.substr(1);
    }
}

}  // namespace
