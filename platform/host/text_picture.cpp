/*
 * Turns the machine's text grid into one colour index per pixel, sizing the picture first and then
 * filling it cell by cell. Each cell writes its own 8x16 block, so together they cover the whole
 * picture.
 */
#include "platform/host/text_picture.h"

#include "platform/font.h"
#include "platform/machine.h"

namespace {

constexpr int cell_width = 8;
constexpr int cell_height = 16;

void draw_cell(IndexedPicture& picture, int row, int column) {
    const TextCell& cell = text_cell(row, column);
    const uint8_t* glyph = glyph_rows(cell.character, cell_height);
    auto ink = static_cast<uint8_t>(foreground_of(cell.attribute));
    auto paper = static_cast<uint8_t>(background_of(cell.attribute));
    for (int y = 0; y < cell_height; ++y) {
        size_t top = static_cast<size_t>((row - 1) * cell_height + y);
        uint8_t* out = &picture.pixels[top * picture.width + (column - 1) * cell_width];
        // The glyph's high bit is its leftmost pixel.
        for (int x = 0; x < cell_width; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? ink : paper;
    }
}

}  // namespace

void draw_text_grid(IndexedPicture& picture) {
    picture.width = machine.text_columns * cell_width;
    picture.height = machine.text_rows * cell_height;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int row = 1; row <= machine.text_rows; ++row)
        for (int column = 1; column <= machine.text_columns; ++column)
            draw_cell(picture, row, column);
}
