// The LZW-compressed image data of a GIF image, written after its descriptor.
#pragma once

#include <cstdint>
#include <span>

#include "capture/gif_file.h"

// Writes the data of the image whose descriptor GifFile::put_image has just put: pixels, each
// below 1 << the bits of the image's colour table (its own, else the screen's). Runs of the
// index `fast_run` (e.g. the transparent index; -1 for none) are encoded at the cost of their
// codes, not of their pixels; the codes are the same as pixel by pixel. False when a pixel is
// outside the table (no data is written then) or the file fails to write.
bool put_lzw_image(GifFile& gif, std::span<const uint8_t> pixels, int fast_run);
// The same for an image of `size` pixels of the index fast_run but for those of `changed`, each
// its place in the image << 8 | its index, in increasing places: the codes are those of the
// image written out, without its runs ever being looked at.
bool put_lzw_changes(GifFile& gif, size_t size, std::span<const uint32_t> changed, int fast_run);
