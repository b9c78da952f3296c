#include "platform/font.h"

// The glyph tables that font_embed generates at build time from the console fonts.
extern const uint8_t vga_glyphs_8x8[256 * 8];
extern const uint8_t vga_glyphs_8x16[256 * 16];

const uint8_t* glyph_rows(uint8_t character, int height) {
    if (height == 8) return &vga_glyphs_8x8[character * 8];
    return &vga_glyphs_8x16[character * 16];
}
