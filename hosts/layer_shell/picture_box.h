// Where the 4:3 picture goes on an output: as large as a whole multiple of 640x480 lets it be,
// so every program pixel is the same block of output pixels, centred on black.
#pragma once

#include "platform/picture.h"

// The picture's place in an output of width x height physical pixels: the largest whole
// multiple of 640x480 that fits, else (an output smaller than 640x480) the largest 4:3 size it
// holds; centred. Empty for an output of no size.
PixelRect picture_box(int width, int height);
