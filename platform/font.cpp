/*
 * Draws a character by testing the bits of its glyph rows, which are read in place at character
 * times height in a flat table.
 */
#include "platform/font.h"

// The glyph tables that font_embed generates at build time from the console fonts.
extern const uint8_t vga_glyphs_8x8[256 * 8];
extern const uint8_t vga_glyphs_8x16[256 * 16];

const uint8_t* glyph_rows(uint8_t character, int height) {
    if (height == 8) return &vga_glyphs_8x8[character * 8];
    return &vga_glyphs_8x16[character * 16];
}

void draw_glyph(uint8_t* top_left, int stride, uint8_t character, int height, uint8_t ink,
                uint8_t paper) {
    const uint8_t* rows = glyph_rows(character, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* line = top_left + static_cast<ptrdiff_t>(y) * stride;
        // Column 0 tests 0x80: a row byte of 0xC0 inks columns 0 and 1 and papers the other six.
        for (int x = 0; x < glyph_width; ++x) line[x] = (rows[y] & (0x80 >> x)) ? ink : paper;
    }
}
