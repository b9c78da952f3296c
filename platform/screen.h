// Screen and drawing services of a VGA-style display: modes, palette, pixels, lines, boxes,
// block copies and stroke strings. Coordinates are reals rounded to nearest, ties to even.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/screen_mode.h"

// A second corner given as an offset from the first.
struct Offset {
    double dx;
    double dy;
};

enum class PasteAction : int {
    bitwise_or = 0,
    bitwise_and = 1,
    inverted_copy = 2,
    copy = 3,
    bitwise_xor = 4,
};

inline constexpr int16_t solid_style = -1;
inline constexpr int default_colour = 15;

// Switches mode, clears the screen, restores the default palette and text colour.
void set_mode(ScreenMode mode);
void set_text_size(int columns, int rows);
// Fills the whole screen (or text grid) with colour 0.
void clear_screen();

// value = red + 256 * green + 65536 * blue, each 0..63; -1 leaves the entry unchanged.
void set_palette(int index, int32_t value);

// Off-screen plots do nothing. The plotted point becomes the current point.
void plot(double x, double y, int colour = default_colour);
// The colour index at (x, y), or -1 off the screen.
int read_pixel(double x, double y);

// The style mask rotates left before each pixel; the pixel is drawn when the bit leaving bit 15
// is 1.
void draw_line(double x1, double y1, double x2, double y2, int colour, int16_t style = solid_style);
void draw_line(double x1, double y1, Offset to, int colour, int16_t style = solid_style);
// A solid line from the current point.
void line_to(double x, double y, int colour);
void draw_box(double x1, double y1, double x2, double y2, int colour, int16_t style = solid_style);
void draw_box(double x1, double y1, Offset to, int colour, int16_t style = solid_style);
void fill_box(double x1, double y1, double x2, double y2, int colour);
void fill_box(double x1, double y1, Offset to, int colour);

// Block buffer: word 0 = width * bits per pixel (8, or 1 in 16 colours), word 1 = height,
// then the rows: one byte a pixel, or four bit planes a row (plane 0 first, MSB leftmost).
void copy_block(double x1, double y1, double x2, double y2, std::span<int16_t> buffer);
void paste_block(double x, double y, std::span<const int16_t> buffer, PasteAction action);
// The same calls at whole pixels, for loops that count in integers: a whole coordinate needs no
// rounding, and one too large to round exactly lies off the screen either way.
void copy_block(int x1, int y1, int x2, int y2, std::span<int16_t> buffer);
void paste_block(int x, int y, std::span<const int16_t> buffer, PasteAction action);
// Number of 16-bit words a block of this size needs in the current mode.
int block_words(int width, int height);

// U D L R E F G H [n], prefixes B (move only) and N (keep the point), C n (colour).
void draw_strokes(std::string_view commands);
