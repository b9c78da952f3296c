// Text output on the current mode's text grid: cursor, colour, printing and tabs.
// Texts are bytes in the DOS Cyrillic code page (CP866).
#pragma once

#include <string>
#include <string_view>
#include <vector>

void set_text_colour(int colour);
// Row and column count from 1.
void move_cursor(int row, int column);
void print_text(std::string_view text, bool line_break = false);
// A blank or "-", the number with at most 7 significant digits, then a blank.
void print_number(float n);
// Prints blanks up to the column, after a line break when the cursor is already past it.
void tab_to(int column);

// The text grid of the current mode, one line per row, trailing blanks removed, in UTF-8.
std::vector<std::string> text_grid_lines();
