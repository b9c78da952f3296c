// The text-mode table of effects and settings, opened with M.
#pragma once

#include <string>

// What the user chose to leave the settings screen with.
enum class SettingsChoice {
    back_to_effects,  // Enter
    end_program,      // Esc
};

// Shows the table and edits the effect table in place until Enter, which rebuilds the weighted
// list and returns in the 256-colour mode, or Esc, which returns at once with the screen as it
// is; the player ends the program then.
SettingsChoice run_settings_screen();
// A blank or "-", the digits of the whole number x, blanks up to 5 characters; -1 gives five
// blanks. A value that needs more than 5 characters is given whole.
std::string format_field5(float x);
