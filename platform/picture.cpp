/*
 * Turns the machine's screen into a picture of colour indices with its own RGB table, and enlarges
 * pictures to 640x480. Text mode is drawn glyph by glyph from the cells, while graphics modes are
 * copied from the machine's pixels. Both end with the palette converted, so later palette changes
 * leave the picture alone. Stretching a whole picture is the partial stretch applied to a part
 * that covers everything.
 */
#include "platform/picture.h"

#include <array>
#include <cstring>

#include "platform/font.h"
#include "platform/machine.h"

namespace {

void draw_text_grid(IndexedPicture& picture) {
    picture.width = machine.text_columns * glyph_width;
    picture.height = machine.text_rows * text_row_pixels;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    // Rows count from 1, so row 2 starts at index 16 * 640 = 10240 of an 80-column picture.
    for (int row = 1; row <= machine.text_rows; ++row)
        draw_text_row(
            row, &picture.pixels[static_cast<size_t>(row - 1) * text_row_pixels * picture.width]);
}

}  // namespace

void draw_text_row(int row, uint8_t* out) {
    int width = machine.text_columns * glyph_width;
    for (int column = 1; column <= machine.text_columns; ++column) {
        const TextCell& cell = text_cell(row, column);
        draw_glyph(out + (column - 1) * glyph_width, width, cell.character, text_row_pixels,
                   static_cast<uint8_t>(foreground_of(cell.attribute)),
                   static_cast<uint8_t>(background_of(cell.attribute)));
    }
}

uint32_t palette_rgb(int index) {
    const Rgb6& entry = machine.palette[index];
    // Widening repeats the top bits at the bottom, so 0x3F becomes 0xFF and 0x2A becomes 0xAA.
    return static_cast<uint32_t>(widen_component(entry.red)) << 16 |
           static_cast<uint32_t>(widen_component(entry.green)) << 8 |
           static_cast<uint32_t>(widen_component(entry.blue));
}

void take_screen_picture(IndexedPicture& picture) {
    if (machine.mode == ScreenMode::text_80x25) {
        draw_text_grid(picture);
    } else {
        picture.width = machine.width;
        picture.height = machine.height;
        // Drawing stores only the colour bits of the mode, so every index fits the table.
        picture.pixels.assign(machine.pixels.begin(),
                              machine.pixels.begin() + picture.width * picture.height);
    }
    // A mask of 15 gives 16 colours; in a reused picture, table entries from colour_count on keep
    // their old values.
    picture.colour_count = machine.colour_mask + 1;
    for (int index = 0; index < picture.colour_count; ++index)
        picture.colours[index] = palette_rgb(index);
}

// Eight indices at a time where the rows agree.
int next_difference(const uint8_t* a, const uint8_t* b, int x, int count) {
    for (uint64_t word_a, word_b; x + 8 <= count; x += 8) {
        std::memcpy(&word_a, a + x, sizeof word_a);
        std::memcpy(&word_b, b + x, sizeof word_b);
        // x stays at the start of the differing word, and the byte loop finds the exact place; it
        // also handles the last count % 8 bytes.
        if (word_a != word_b) break;
    }
    while (x < count && a[x] == b[x]) ++x;
    return x;
}

void stretch_to_four_three(const IndexedPicture& picture, IndexedPicture& stretched) {
    // The two pictures must be different objects, as the source size is still read below.
    stretched.width = four_three_width;
    stretched.height = four_three_height;
    stretched.pixels.resize(static_cast<size_t>(four_three_width) * four_three_height);
    stretched.colour_count = picture.colour_count;
    stretched.colours = picture.colours;
    stretch_part_to_four_three(
        {picture.pixels.data(), picture.width, 0, 0, picture.width, picture.height},
        {0, 0, four_three_width, four_three_height}, stretched.pixels.data());
}

void stretch_part_to_four_three(const PicturePart& part, const PixelRect& rect, uint8_t* out) {
    std::array<int, four_three_width> columns;
    // part.width is the whole picture's width; subtracting part.x makes the column relative to the
    // part. From 320 columns, position 5 shows 11 * 320 / 1280 = 2.
    for (int x = 0; x < rect.width; ++x)
        columns[x] = nearest_source(rect.x + x, four_three_width, part.width) - part.x;
    // No source row is -1, so the first row is never copied from before out.
    int previous = -1;
    for (int y = 0; y < rect.height; ++y, out += rect.width) {
        // With 200 source rows, positions 0 to 6 show rows 0, 0, 1, 1, 1, 2, 2.
        int source = nearest_source(rect.y + y, four_three_height, part.height) - part.y;
        const uint8_t* in = part.pixels + static_cast<size_t>(source) * part.stride;
        // A row shown again is copied whole.
        if (source == previous)
            std::memcpy(out, out - rect.width, static_cast<size_t>(rect.width));
        else if (part.width == four_three_width)
            std::memcpy(out, in + columns[0], static_cast<size_t>(rect.width));
        else
            for (int x = 0; x < rect.width; ++x) out[x] = in[columns[x]];
        previous = source;
    }
}
