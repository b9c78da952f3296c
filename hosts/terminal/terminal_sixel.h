// The graphics modes as sixel pixels, for terminals that show sixel graphics.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "hosts/terminal/terminal_picture.h"
#include "platform/picture.h"

// The smallest rectangle that holds all the parts.
PixelRect covering_rect(std::span<const PixelRect> parts);

// How many of the parts, from the first on, go best in one image: each part joins the image
// while the transparent pixels it adds cost the terminal less than an image of its own would.
size_t parts_of_one_image(std::span<const PixelRect> parts);

// The parts of the picture (in its own pixels) as one sixel image of the rectangle that covers
// them, each palette index its own colour register; pixels outside the parts are left
// transparent, so that the terminal keeps what it shows there. A terminal pays for each image
// it decodes far more than for a pixel in it, so that the changes of a frame go in few images.
void append_sixel(std::string& out, const PictureSource& source, std::span<const PixelRect> parts);
void append_sixel(std::string& out, const PictureSource& source, const PixelRect& part);
void append_sixel(std::string& out, const ScaledFrame& frame, const PixelRect& part);
