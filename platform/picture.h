// The screen as a picture: colour indices with the palette of one moment. The window, the
// terminal, PNG and GIF all start from it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// A rectangle of a picture, its top left pixel at (x, y).
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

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
// The pixel rows a text row takes in the text mode's picture.
inline constexpr int text_row_pixels = 16;
// Text row `row` (from 1) of the text mode's picture as take_screen_picture draws it: its
// text_row_pixels rows of 640 indices, one after the other, into out.
void draw_text_row(int row, uint8_t* out);
// The size a picture has as the window shows it on a 4:3 monitor.
inline constexpr int four_three_width = 640;
inline constexpr int four_three_height = 480;
// Of count positions showing sources (columns or rows), the source that position shows: the
// one under the position's centre, by nearest neighbour.
inline int nearest_source(int position, int count, int sources) {
    return static_cast<int>((2 * static_cast<int64_t>(position) + 1) * sources / (2 * count));
}
// Of count positions showing sources, the first that shows `source` or a later one; count for
// the source past the last.
inline int first_position(int source, int count, int sources) {
    int64_t twice = 2 * static_cast<int64_t>(count) * source - sources;  // (2p+1)s >= 2c source
    return static_cast<int>(std::max<int64_t>(0, (twice + 2 * sources - 1) / (2 * sources)));
}
// The first index from x on where two rows of count colour indices differ, or count.
int next_difference(const uint8_t* a, const uint8_t* b, int x, int count);
// The picture as the window shows it at 640x480: 320x200 with each pixel 2 wide and its rows
// repeated to 480, the text mode's 640x400 with its rows repeated to 480, 640x480 as it is. The
// indices and colours stay those of the picture.
void stretch_to_four_three(const IndexedPicture& picture, IndexedPicture& stretched);
// Part of a width x height picture: its pixels from (x, y) on, rows `stride` bytes apart.
struct PicturePart {
    const uint8_t* pixels = nullptr;
    int stride = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// The rectangle `rect` of the 640x480 picture that the picture of `part` stretches to, as
// stretch_to_four_three stretches it, into `out` (rows rect.width apart); the part must hold
// every pixel the rectangle shows.
void stretch_part_to_four_three(const PicturePart& part, const PixelRect& rect, uint8_t* out);
