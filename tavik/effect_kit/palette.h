// The palette generator and its two banks of 128 colours.
#pragma once

#include <cstdint>

// What generate_palette writes into the new bank.
enum class PaletteFill {
    one_colour,     // one random colour at the new bank base
    ramp,           // a ramp over the bank's first 64 entries
    mirrored_ramp,  // a ramp mirrored over the whole bank
};

// Switches player().bank_base to the other bank and fills it with a ramp towards a random colour,
// four entries a tick, or sets its first entry alone.
void generate_palette(PaletteFill fill);
// Entry j (0..63) of the ramp from black towards the colour (c0, c1, c2), each component 1..63,
// packed as red + 256 * green + 65536 * blue.
int32_t ramp_colour(int16_t c0, int16_t c1, int16_t c2, int16_t j);
