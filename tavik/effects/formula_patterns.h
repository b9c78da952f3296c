// The formula pattern sweep: the entry, the formula table and the repainting of one pixel.
#pragma once

// The effect as the player runs it; returns when it has ended, and on Esc does not.
void run_formula_patterns();

inline constexpr int formula_count = 17;

// Formula f (0..16) of the centre distances p and q, both above 0; never negative.
float formula_value(int f, float p, float q);
// The colour of a pixel whose present colour is `present` after adding v: the sum rounded,
// ties to even, wrapped into the 128 colours of the bank at bank_base.
int repainted_colour(int bank_base, int present, float v);
