/*
 * Turns the machine's screen into 0xRRGGBB pixels. Text mode is first drawn as a grid of colour
 * indices, while the other modes have theirs in machine.pixels; both then pass through the
 * palette.
 */
#include "platform/host/picture.h"

#include "platform/host/snapshot.h"
#include "platform/machine.h"

namespace {

// Colour indices through the palette of this moment.
void colour_pixels(const uint8_t* indices, ScreenPicture& picture) {
    uint32_t colours[256];
    for (int index = 0; index < 256; ++index) colours[index] = palette_rgb(index);
    // The picture's size sets the count, so pixels must be resized before the call and indices
    // must hold at least as many entries.
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = colours[indices[i]];
}

}  // namespace

uint32_t palette_rgb(int index) {
    const Rgb6& entry = machine.palette[index];
    return static_cast<uint32_t>(widen_component(entry.red)) << 16 |
           static_cast<uint32_t>(widen_component(entry.green)) << 8 |
           static_cast<uint32_t>(widen_component(entry.blue));
}

void draw_screen_picture(ScreenPicture& picture) {
    if (machine.mode == ScreenMode::text_80x25) {
        // One grid serves every call, so two threads must not draw at once.
        static IndexedPicture grid;
        draw_text_grid(grid);
        picture.width = grid.width;
        picture.height = grid.height;
        picture.pixels.resize(grid.pixels.size());
        colour_pixels(grid.pixels.data(), picture);
        return;
    }
    picture.width = machine.width;
    picture.height = machine.height;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    colour_pixels(machine.pixels.data(), picture);
}
