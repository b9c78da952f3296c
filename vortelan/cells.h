// The grid of numbered cells: where the cell of a number lies, how one cell is drawn, and the
// ten digit glyphs drawn as vector strokes.
#pragma once

#include <cstdint>

// Top-left pixel of cell n on the 34-column grid of 16x16 cells.
int16_t cell_x(int16_t n);
int16_t cell_y(int16_t n);

// A black frame around a 14x14 background, blue for 0 and 1 (which show no number), dark grey
// with the number in white for every other n.
void draw_cell(int16_t n);

// Digit d (0 to 9) as a 4x7 white glyph whose top-left is the pen start (px, py); any other d
// draws nothing.
void draw_digit(int16_t px, int16_t py, int16_t d);
