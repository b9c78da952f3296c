// The grid of numbered cells: where the cell of a number lies, how one cell is drawn, and the
// ten digit glyphs drawn as vector strokes.
#pragma once

#include <cstdint>

// Entries of the standard 16-colour palette, which the program never changes.
inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int dark_grey = 8;
inline constexpr int light_green = 10;

inline constexpr int16_t grid_columns = 34;
inline constexpr int16_t cell_size = 16;
// The pixel of a cell that tells whether its number is still unmarked: no glyph touches the
// cell's row 2, so a fresh cell shows its background colour there.
inline constexpr int16_t mark_pixel_dx = 8;
inline constexpr int16_t mark_pixel_dy = 2;

// Top-left pixel of cell n on the grid.
int16_t cell_x(int16_t n);
int16_t cell_y(int16_t n);

// A black frame around a 14x14 background, blue for 0 and 1 (which show no number), dark grey
// with the number in white for every other n.
void draw_cell(int16_t n);

// Digit d (0 to 9) as a 4x7 white glyph whose top-left is the pen start (px, py); any other d
// draws nothing.
void draw_digit(int16_t px, int16_t py, int16_t d);
