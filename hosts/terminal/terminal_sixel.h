// The graphics modes as sixel pixels, for terminals that show sixel graphics.
#pragma once

#include <array>
#include <cstdint>
#include <span>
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

// A picture scale times the size of indices (width columns a row) each way, nearest pixel: the
// picture's pixel (x, y) is indices[y / scale * width + x / scale].
struct SixelSource {
    const uint8_t* indices = nullptr;
    int width = 0;
    int scale = 1;
    const std::array<uint32_t, 256>* colours = nullptr;  // 0xRRGGBB
};

// The smallest rectangle that holds all the parts.
PixelRect covering_rect(std::span<const PixelRect> parts);

// How many of the parts, from the first on, go best in one image: each part joins the image
// while the transparent pixels it adds cost the terminal less than an image of its own would.
size_t parts_of_one_image(std::span<const PixelRect> parts);

// The parts of the picture (in its own pixels) as one sixel image of the rectangle that covers
// them, each palette index its own colour register; pixels outside the parts are left
// transparent, so that the terminal keeps what it shows there. A terminal pays for each image
// it decodes far more than for a pixel in it, so that the changes of a frame go in few images.
void append_sixel(std::string& out, const SixelSource& source, std::span<const PixelRect> parts);
void append_sixel(std::string& out, const SixelSource& source, const PixelRect& part);
void append_sixel(std::string& out, const SixelFrame& frame, const PixelRect& part);
