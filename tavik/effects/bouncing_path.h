// The bouncing diagonal path: its entry, and the path by scale and bounce count for tests.
#pragma once

#include <cstdint>

// The effect as the player runs it; returns when it has ended, and on Esc does not.
void run_bouncing_path();

// Draws the path from the top-left corner at horizontal scale k, ending after bounce
// bounce_count (never, when it is below 1) or at a key check that ends the effect.
void trace_bouncing_path(float k, int16_t bounce_count);
