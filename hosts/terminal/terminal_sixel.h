// The graphics modes as sixel pixels, for terminals that show sixel graphics.
#pragma once

#include <string>

#include "hosts/terminal/terminal_picture.h"
#include "platform/picture.h"

// The part of the picture (in its own pixels) as one sixel image, each palette index its own
// colour register; pixels not drawn are left transparent.
void append_sixel(std::string& out, const PictureSource& source, const PixelRect& part);
void append_sixel(std::string& out, const ScaledFrame& frame, const PixelRect& part);
