// The screen texts and the effect names and descriptions, from the language file.
#pragma once

#include <array>
#include <string>

inline constexpr int screen_text_count = 21;
extern std::array<std::string, screen_text_count> screen_texts;

void load_language_file();
