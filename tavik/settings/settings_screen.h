// The text-mode table of effects and settings, opened with M.
#pragma once

#include <cstdint>
#include <string>

extern int16_t selected_row;
extern int16_t selected_column;

void run_settings_screen();
void cell_colour(int col);
std::string format_field5(float x);
