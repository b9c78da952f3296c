// The screen as a monitor shows it, for the hosts that draw it in colour.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/text_picture.h"

// 0xRRGGBB of a palette entry, each 6-bit component widened to 8 bits.
uint32_t palette_rgb(int index);

struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row-major
};

// The current mode at its own resolution: the graphics modes pixel for pixel through the
// palette, the text mode as its 80x25 grid drawn with the 8x16 font (640x400).
void draw_screen_picture(ScreenPicture& picture);
