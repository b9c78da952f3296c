// The LZW-compressed image data of a GIF image: what follows its image descriptor.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Appends to out the minimum code size byte, the data sub-blocks and their terminator for
// pixels, each below 1 << colour_bits (1..8). Runs of the index `fast_run` (e.g. the
// transparent index; -1 for none) are encoded at the cost of their codes, not of their pixels;
// the codes are the same as pixel by pixel.
void append_lzw_image(std::span<const uint8_t> pixels, int colour_bits, int fast_run,
                      std::vector<uint8_t>& out);
