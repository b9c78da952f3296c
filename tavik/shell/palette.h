// The palette generator and its two banks of 128 colours.
#pragma once

#include <cstdint>

// Mode 0: one random colour at the new bank base; 128: a ramp mirrored over the whole bank;
// any other mode: a ramp over the bank's first 64 entries.
void generate_palette(int16_t mode);
// Entry j (0..63) of the ramp from black towards the colour (c0, c1, c2), each component 1..63,
// packed as red + 256 * green + 65536 * blue.
int32_t ramp_colour(int16_t c0, int16_t c1, int16_t c2, int16_t j);
