// The record of what drawing changed on the screen, so that whoever shows or keeps the screen
// (a recording, a host) takes only what changed since it last looked instead of comparing all.
//
// The record counts generations. Every drawing call marks the rows it changes, the palette
// entries it changes and, at a mode switch, the mode, as changed in the current generation. A
// consumer keeps its own ChangeCursor, the first generation it has not looked at: what changed
// in that generation or a later one is new to it. Ending a look ends the generation, so what is
// drawn after the look is new to that consumer; other consumers' cursors stay where they were,
// and marking costs the same however many consumers there are.
//
//     ChangeCursor seen;                          // new: everything counts as changed
//     if (!anything_changed(seen)) return;
//     ChangedRows rows = changed_rows(seen, height);  // from the first to the last changed row
//     for (int y = rows.first; y < rows.end; ++y)
//         if (row_changed(seen, y)) ...            // the row's pixels may differ
//     if (palette_changed(seen)) ... colour_changed(seen, index) ...
//     end_look(seen);
//
// Rows are those of the screen's picture (take_screen_picture): pixel rows in the graphics
// modes; in the text mode the 16 pixel rows that text row r (from 1) takes, 16 (r - 1) to
// 16 r - 1. They are marked in bands of 8 (rows 8k to 8k + 7 together), each a bit of a word,
// so that a call marks any number of rows in a few operations. A call marks the rows it may
// have changed and none when it drew nothing on the screen (a plot or a box wholly off it, a
// palette entry set to the colour it had): a line the rows from where it enters the screen to
// where it leaves it or ends, a plot its row, a box or a pasted block its rows, a character its
// cell's rows; a scroll, a clear and a mode switch every row. So a marked row may hold the
// bytes it held, but a row not marked holds the bytes it held at the consumer's last look.
// A PixelBatch gathers the bands of its plots in a word of its own and marks them as it ends.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"

struct ChangeCursor {
    uint64_t from = 0;  // the first generation this consumer has not looked at
};

// Rows [first, end) of the screen's picture; empty when first == end.
struct ChangedRows {
    int first = 0;
    int end = 0;
    bool empty() const { return first >= end; }
};

inline constexpr int change_band_rows = 8;
inline constexpr int change_bands = max_height / change_band_rows;
static_assert(change_bands <= 64, "the bands drawn in a generation are the bits of one word");

struct ChangeRecord {
    uint64_t generation = 1;  // what drawing stamps now; only grows, across machine resets
    // The bands drawn in this generation, bit b band b: stamped when the generation ends, so that
    // marking any rows costs two shifts and an or.
    uint64_t bands_drawn = 0;
    uint64_t last_stamp = 0;  // the latest generation stamped on anything
    uint64_t palette_stamp = 0;
    uint64_t mode_stamp = 0;
    std::array<uint64_t, change_bands> band_stamps{};
    std::array<uint64_t, 256> colour_stamps{};
};

extern ChangeRecord change_record;

// For the drawing calls: the bands of rows [first, end), end > first, within the picture.
inline uint64_t bands_of_rows(int64_t first, int64_t end) {
    auto low = static_cast<uint64_t>(first) / change_band_rows;
    auto high = static_cast<uint64_t>(end - 1) / change_band_rows;
    return (~uint64_t{0} >> (63 - high)) & (~uint64_t{0} << low);
}
inline void mark_bands(uint64_t bands) { change_record.bands_drawn |= bands; }
inline void mark_rows(int64_t first, int64_t end) { mark_bands(bands_of_rows(first, end)); }
inline void mark_all_rows() { mark_rows(0, max_height); }
inline void mark_colour(int index) {
    uint64_t now = change_record.generation;
    change_record.colour_stamps[index] = now;
    change_record.palette_stamp = now;
    change_record.last_stamp = now;
}
// A mode switch: every row and every palette entry too.
void mark_mode_switch();

// For the consumers. What is drawn in the current generation is new to every cursor.
inline bool anything_changed(const ChangeCursor& seen) {
    return change_record.bands_drawn != 0 || change_record.last_stamp >= seen.from;
}
inline bool row_changed(const ChangeCursor& seen, int y) {
    int band = y / change_band_rows;
    return (change_record.bands_drawn >> band & 1) != 0 ||
           change_record.band_stamps[band] >= seen.from;
}
inline bool palette_changed(const ChangeCursor& seen) {
    return change_record.palette_stamp >= seen.from;
}
inline bool colour_changed(const ChangeCursor& seen, int index) {
    return change_record.colour_stamps[index] >= seen.from;
}
inline bool mode_changed(const ChangeCursor& seen) { return change_record.mode_stamp >= seen.from; }
// From the first changed row to one past the last of the `height` rows; empty when none changed.
ChangedRows changed_rows(const ChangeCursor& seen, int height);
// What is drawn from now on is new to this consumer.
void end_look(ChangeCursor& seen);
