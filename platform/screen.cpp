// Modes, the palette and single pixels.
#include "platform/screen.h"

#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/numbers.h"
#include "platform/palettes.h"
#include "platform/pixels.h"
#include "platform/program.h"
#include "platform/service_point.h"

namespace {

struct ModeShape {
    int width;
    int height;
    int colour_mask;
    int text_columns;
    int text_rows;
    int glyph_height;
};

ModeShape shape_of(ScreenMode mode) {
    switch (mode) {
        case ScreenMode::graphics_320x200:
            return {320, 200, 0xFF, 40, 25, 8};
        case ScreenMode::graphics_640x480:
            return {640, 480, 0x0F, 80, 30, 16};
        case ScreenMode::text_80x25:
            break;
    }
    // Width and height 0 mean no pixels: on_screen then rejects every coordinate.
    return {0, 0, 0x0F, 80, 25, 16};
}

// Reads machine.mode, so the mode must be set before the grid is cleared. The cursor counts from
// 1.
void clear_text_grid() {
    uint8_t attribute = machine.mode == ScreenMode::text_80x25 ? 0x07 : 0x00;
    machine.text.fill(TextCell{' ', attribute});
    machine.cursor_row = 1;
    machine.cursor_column = 1;
}

}  // namespace

// The order matters: the mode and shape are stored before clear_screen, which picks the text
// attribute by mode, and the picture is shown last, when palette and pixels belong to the new
// mode.
void set_mode(ScreenMode mode) {
    ModeShape shape = shape_of(mode);
    machine.mode = mode;
    machine.width = shape.width;
    machine.height = shape.height;
    machine.colour_mask = shape.colour_mask;
    machine.text_columns = shape.text_columns;
    machine.text_rows = shape.text_rows;
    machine.glyph_height = shape.glyph_height;
    machine.text_colour = default_colour;
    machine.stroke_colour = default_colour;
    // The current point starts at the centre, 160, 100 in 320x200.
    machine.current_x = shape.width / 2;
    machine.current_y = shape.height / 2;
    load_default_palette(mode);
    clear_screen();
    mark_mode_switch();
    show_screen_now();
}

void set_text_size(int columns, int rows) {
    // Only the sizes the modes have are accepted; the text mode keeps 80x25.
    if (columns != machine.text_columns || rows != machine.text_rows)
        error_stop(PlatformError::illegal_function_call, "set_text_size");
}

void clear_screen() {
    machine.pixels.fill(0);
    clear_text_grid();
    mark_all_rows();
    note_drawing();
}

void set_palette(int index, int32_t value) {
    // The colour mask doubles as the highest index: 255 or 15.
    if (index < 0 || index > machine.colour_mask || value < -1)
        error_stop(PlatformError::illegal_function_call, "set_palette");
    // Tested after the index, so -1 with a bad index still stops the program.
    if (value == -1) return;
    int red = value & 0xFF, green = (value >> 8) & 0xFF, blue = (value >> 16) & 0xFF;
    // The last test catches bits above the blue byte: 0x01000000 has three zero components and
    // would otherwise pass as black.
    if (red > 63 || green > 63 || blue > 63 || value > 0x3F3F3F)
        error_stop(PlatformError::illegal_function_call, "palette component above 63");
    Rgb6 entry{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
    bool changed = !(machine.palette[index] == entry);
    machine.palette[index] = entry;
    // Setting an entry to the colour it already has marks nothing, but note_drawing is still
    // called, with false.
    if (changed) mark_colour(index);
    note_drawing(changed);
}

void plot(double x, double y, int colour) { PixelBatch("plot").plot(x, y, colour); }

int read_pixel(double x, double y) {
    // Text mode has no pixels, so every point reads as one off the screen.
    if (machine.mode == ScreenMode::text_80x25) return -1;
    return PixelBatch("read_pixel").read(x, y);
}
