// The player's start, its start screen and its endless scheduling loop.
#pragma once

#include <cstdint>

[[noreturn]] void run_player();
void run_effect(int16_t index);
void show_start_screen();
void print_centred(int16_t row, int16_t text_index, int16_t colour);
