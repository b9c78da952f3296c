// The random column fill: the entry, and its colour rules reachable for tests.
#pragma once

#include <cstdint>

// The effect as the player runs it; returns when it has ended, and on Esc does not.
void run_column_fill();

// The colour value after v for a pixel at column x whose column holds h pixels, under rule 0
// (column pattern), 1 (drawing-order ramp) or 2 (product pattern).
float next_fill_value(int rule, float v, int x, int h);
