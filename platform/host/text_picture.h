// The 80x25 text grid as the monitor shows it, shared by the pictures the end of a run writes.
#pragma once

#include <cstdint>
#include <vector>

// Text mode attribute colours: the foreground and the background (bit 7, blink, not shown).
inline int foreground_of(uint8_t attribute) { return attribute & 0x0F; }
inline int background_of(uint8_t attribute) { return (attribute >> 4) & 0x07; }

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major colour indices
};

// The text grid drawn with the 8x16 font: each pixel is the cell's foreground or background
// colour (0..15). With blinking on, bit 7 of the attribute is the blink, so backgrounds come from
// the first 8 colours; blinking characters are shown lit.
void draw_text_grid(IndexedPicture& picture);
