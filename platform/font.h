// VGA-style bitmap glyphs for the 256 CP866 characters, one byte a row, bit 7 leftmost.
#pragma once

#include <cstdint>

// height is 8 (the 320x200 mode) or 16 (the 640x480 mode and the text mode).
const uint8_t* glyph_rows(uint8_t character, int height);
