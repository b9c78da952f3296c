// The bouncing diagonal path, reachable by scale and bounce count for tests.
#pragma once

#include <cstdint>

// Draws the path from the top-left corner at horizontal scale k, ending after bounce
// bounce_count (never, when it is below 1) or at a key check that ends the effect.
void trace_bouncing_path(float k, int16_t bounce_count);
