// The text-mode table of effects and settings, opened with M.
#pragma once

#include <string>

// Shows the table and edits the effect table in place until Enter, which rebuilds the weighted
// list and returns in the 256-colour mode; Esc ends the program.
void run_settings_screen();
// A blank or "-", the digits of the whole number x, blanks up to 5 characters; -1 gives five
// blanks. A value that needs more than 5 characters is given whole.
std::string format_field5(float x);
