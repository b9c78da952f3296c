// The language file, which fills the player's screen texts and the effect names and
// descriptions.
#pragma once

inline constexpr int screen_text_count = 21;

void load_language_file();
