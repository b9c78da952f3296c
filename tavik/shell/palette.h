// The palette generator and its two banks of 128 colours.
#pragma once

#include <cstdint>

// 0 or 128: the bank the next effect draws in.
extern int16_t bank_base;

void generate_palette(int16_t mode);
