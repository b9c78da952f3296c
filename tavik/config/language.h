// The language file, which fills the player's screen texts and the effect names and
// descriptions.
#pragma once

void load_language_file();
