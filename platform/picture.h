// The screen as a picture: colour indices with the palette of one moment. The window, the
// terminal, PNG and GIF all start from it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;          // row-major colour indices
    int colour_count = 0;                 // the indices the mode can store
    std::array<uint32_t, 256> colours{};  // 0xRRGGBB of each index
};

// 6-bit palette component widened to 8 bits.
inline int widen_component(int c) { return (c << 2) | (c >> 4); }
// 0xRRGGBB of a palette entry, each 6-bit component widened to 8 bits.
uint32_t palette_rgb(int index);

// Text mode attribute colours: the foreground and the background (bit 7, blink, not shown).
inline int foreground_of(uint8_t attribute) { return attribute & 0x0F; }
inline int background_of(uint8_t attribute) { return (attribute >> 4) & 0x07; }

// The current mode at its own resolution: the graphics modes pixel for pixel, the text mode as
// its 80x25 grid drawn with the 8x16 font (640x400), each cell in its foreground and background
// colour. With blinking on, bit 7 of the attribute is the blink, so backgrounds come from the
// first 8 colours; blinking characters are shown lit.
void take_screen_picture(IndexedPicture& picture);
// The picture's pixels as 0xRRGGBB.
void picture_rgb(const IndexedPicture& picture, std::vector<uint32_t>& rgb);
