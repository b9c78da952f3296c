// Drawing on the machine's screen for the host tests through the platform's own calls, so that
// the record of changes marks what they change, and the screen's picture to compare with.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/font.h"
#include "platform/machine.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/text.h"

// The size of the screen's picture.
inline int picture_width() { return machine.mode == ScreenMode::graphics_320x200 ? 320 : 640; }
inline int picture_height() {
    return machine.mode == ScreenMode::graphics_640x480 ? 480
           : machine.mode == ScreenMode::text_80x25     ? 400
                                                        : 200;
}

// Changes the screen's picture at (x, y), taken modulo the picture's size: a plot in the
// graphics modes, in the text mode a character in the cell there.
inline void draw_mark(int x, int y, int colour) {
    x %= picture_width();
    y %= picture_height();
    if (machine.mode != ScreenMode::text_80x25) {
        plot(x, y, colour);
        return;
    }
    move_cursor(y / text_row_pixels + 1, x / glyph_width + 1);
    set_text_colour(colour);
    print_text("#");
}

// The screen's picture as take_screen_picture takes it, each pixel its colour.
inline std::vector<uint32_t> screen_colours() {
    IndexedPicture picture;
    take_screen_picture(picture);
    std::vector<uint32_t> colours;
    for (uint8_t index : picture.pixels) colours.push_back(picture.colours[index]);
    return colours;
}
