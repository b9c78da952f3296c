// The random column fill's colour rules, reachable for tests.
#pragma once

#include <cstdint>

// The colour value after v for a pixel at column x whose column holds h pixels, under rule 0
// (column pattern), 1 (drawing-order ramp) or 2 (product pattern).
float next_fill_value(int rule, float v, int x, int h);
