// One pass of the rotating screen rings, reachable for tests.
#pragma once

#include <cstdint>
#include <span>

// Turns each of the 99 nested one-pixel rings, innermost first, one position counter-clockwise,
// its edges moved as whole strips through strip (at least 162 words).
void turn_rings(std::span<int16_t> strip);
