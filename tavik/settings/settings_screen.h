// The text-mode table of effects and settings, opened with M.
#pragma once

#include <cstdint>
#include <string>

// The highlighted cell: a record 1..N and a table column 0..4.
extern int16_t selected_row;
extern int16_t selected_column;

// Shows the table and edits the effect table in place until Enter, which rebuilds the weighted
// list and returns in the 256-colour mode; Esc ends the program.
void run_settings_screen();
// The text colour for table column col of the row being printed: 15 on the highlight, else 9.
void cell_colour(int col);
// A blank or "-", the digits of the whole number x, blanks up to 5 characters; -1 gives five
// blanks. A value that needs more than 5 characters is given whole.
std::string format_field5(float x);
