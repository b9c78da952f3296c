// The 24-bit linear congruential generator of the PC's BASIC.
#pragma once

// A single-precision real in [0, 1).
float random_unit();
// Bits 8..23 of the state take the XOR of the two most significant 16-bit words of v as an
// IEEE double; bits 0..7 stay.
void seed_random(double v);
// Back to the starting state, for tests.
void reset_random();
