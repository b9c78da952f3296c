// The machine as the platform keeps it: the mode, the index framebuffer, the palette, the text
// grid, the cursor and the current point, the key buffer and what the idle rules count. Hosts
// read it to show the screen; the programs never see it. Drawing only stores into it, counts
// the change in screen_writes and marks what it changed in the record of changes (changes.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/screen_mode.h"

struct Rgb6 {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

struct TextCell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;  // background << 4 | foreground, bit 7 blink
};

inline constexpr int max_width = 640;
inline constexpr int max_height = 480;
// BASIC's random generator starts here, and again on every restart of the sequence.
inline constexpr uint32_t starting_random_state = 327680;
inline constexpr int max_text_columns = 80;
inline constexpr int max_text_rows = 30;

struct Machine {
    ScreenMode mode = ScreenMode::text_80x25;
    int width = 0;  // pixels of the graphics modes; 0 in text mode
    int height = 0;
    int colour_mask = 0xFF;  // the colour bits that count in this mode
    int text_columns = 80;
    int text_rows = 25;
    int glyph_height = 16;  // pixels a text row takes in the graphics modes

    std::array<uint8_t, max_width * max_height> pixels{};  // row-major, width a row
    std::array<Rgb6, 256> palette{};
    std::array<TextCell, max_text_columns * max_text_rows> text{};  // text_columns a row

    int cursor_row = 1;     // from 1
    int cursor_column = 1;  // from 1; text_columns + 1 means a wrap is pending
    int text_colour = 15;
    int stroke_colour = 15;
    double current_x = 0;
    double current_y = 0;

    // Counts every change of what the screen shows (pixels, palette, text, mode): a host shows
    // the screen again only when it moved. Drawing wholly off the screen changes nothing.
    uint64_t screen_writes = 0;
    // Counts every drawing call, on the screen or off it, for the idle rules of the clock and
    // the keyboard: a loop that draws is working, not waiting.
    uint64_t draw_calls = 0;

    uint32_t random_state = starting_random_state;

    // The BIOS ring: 16 slots, one always free, so it holds 15 keys.
    std::array<uint16_t, 16> key_slots{};
    int key_head = 0;
    int key_tail = 0;
    size_t next_scripted_key = 0;  // the first of the --keys not yet delivered

    // Random draws and clock reads, and the sum of them and draw_calls that the previous key poll
    // saw, so an idle key poll can tell a busy loop from a waiting one: the counts only grow, so
    // the sum stays the same only when each of them does.
    uint64_t random_draws = 0;
    uint64_t clock_reads = 0;
    uint64_t work_at_last_poll = 0;
    int64_t idle_polls_since = -1;  // the tick the current run of idle key polls began; -1: none
};

extern Machine machine;

// Notes a drawing call, and a change of the screen when it made one.
inline void note_drawing(bool changed = true) {
    ++machine.draw_calls;
    if (changed) ++machine.screen_writes;
}

inline TextCell& text_cell(int row, int column) {
    return machine.text[(row - 1) * machine.text_columns + (column - 1)];
}
