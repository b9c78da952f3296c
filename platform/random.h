// The 24-bit linear congruential generator of the PC's BASIC.
#pragma once

#include <cmath>

// A single-precision real in [0, 1).
float random_unit();
// floor(random_unit * n), the whole number from 0 to n - 1 that BASIC's INT(RND * n) draws.
inline int random_below(int n) {
    return static_cast<int>(std::floor(static_cast<double>(random_unit()) * n));
}
// Bits 8..23 of the state take the XOR of the two most significant 16-bit words of v as an
// IEEE double; bits 0..7 stay.
void seed_random(double v);
// Back to the starting state, for tests.
void reset_random();
