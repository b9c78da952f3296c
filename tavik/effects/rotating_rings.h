// The rotating screen rings: the entry, and one pass reachable for tests.
#pragma once

#include <cstdint>
#include <span>

// The effect as the player runs it; returns when it has ended, and on Esc does not.
void run_rotating_rings();

// Turns each of the 99 nested one-pixel rings, innermost first, one position counter-clockwise,
// its edges moved as whole strips through strip (at least 162 words).
void turn_rings(std::span<int16_t> strip);
