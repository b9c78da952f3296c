// The graphics modes as sixel pixels, for terminals that show sixel graphics.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture.h"

// The screen scaled to width x height pixels, nearest pixel: colour indices and the palette.
struct SixelFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::array<uint32_t, 256> colours{};  // 0xRRGGBB
};

// The part of frame as one sixel image, each palette index its own colour register; pixels not
// drawn are left transparent.
void append_sixel(std::string& out, const SixelFrame& frame, const PixelRect& part);
