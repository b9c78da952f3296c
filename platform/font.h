// VGA-style bitmap glyphs for the 256 CP866 characters, one byte a row, bit 7 leftmost.
#pragma once

#include <cstddef>
#include <cstdint>

// height is 8 (the 320x200 mode) or 16 (the 640x480 mode and the text mode).
const uint8_t* glyph_rows(uint8_t character, int height);
// Draws one character cell of glyph_width pixels by height rows at top_left, stride pixels a
// row: ink where the glyph is set, paper elsewhere.
inline constexpr int glyph_width = 8;
void draw_glyph(uint8_t* top_left, int stride, uint8_t character, int height, uint8_t ink,
                uint8_t paper);
