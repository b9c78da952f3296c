// The screen texts and the effect names and descriptions, from the language file.
#pragma once

#include <array>
#include <string>

inline constexpr int screen_text_count = 21;

void load_language_file();
