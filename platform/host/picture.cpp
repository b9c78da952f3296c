#include "platform/host/picture.h"

#include "platform/font.h"
#include "platform/host/snapshot.h"
#include "platform/machine.h"

namespace {

constexpr int glyph_width = 8;
constexpr int text_glyph_height = 16;

void draw_graphics(ScreenPicture& picture) {
    uint32_t colours[256];
    for (int index = 0; index < 256; ++index) colours[index] = palette_rgb(index);
    size_t count = static_cast<size_t>(machine.width) * machine.height;
    for (size_t i = 0; i < count; ++i) picture.pixels[i] = colours[machine.pixels[i]];
}

void draw_cell(ScreenPicture& picture, int row, int column) {
    const TextCell& cell = text_cell(row, column);
    uint32_t ink = palette_rgb(foreground_of(cell.attribute));
    uint32_t paper = palette_rgb(background_of(cell.attribute));
    const uint8_t* rows = glyph_rows(cell.character, text_glyph_height);
    int left = (column - 1) * glyph_width;
    int top = (row - 1) * text_glyph_height;
    for (int y = 0; y < text_glyph_height; ++y) {
        uint32_t* out = &picture.pixels[static_cast<size_t>(top + y) * picture.width + left];
        for (int x = 0; x < glyph_width; ++x) out[x] = (rows[y] & (0x80 >> x)) ? ink : paper;
    }
}

}  // namespace

uint32_t palette_rgb(int index) {
    const Rgb6& entry = machine.palette[index];
    return static_cast<uint32_t>(widen_component(entry.red)) << 16 |
           static_cast<uint32_t>(widen_component(entry.green)) << 8 |
           static_cast<uint32_t>(widen_component(entry.blue));
}

void draw_screen_picture(ScreenPicture& picture) {
    bool text = machine.mode == ScreenMode::text_80x25;
    picture.width = text ? machine.text_columns * glyph_width : machine.width;
    picture.height = text ? machine.text_rows * text_glyph_height : machine.height;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    if (!text) {
        draw_graphics(picture);
        return;
    }
    for (int row = 1; row <= machine.text_rows; ++row)
        for (int column = 1; column <= machine.text_columns; ++column)
            draw_cell(picture, row, column);
}
