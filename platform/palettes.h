// The default palettes of the VGA modes.
#pragma once

#include "platform/screen_mode.h"

// Loads the palette a mode switch gives: the 256-colour default of the 320x200 mode, or the
// 16 standard colours (also the text mode's).
void load_default_palette(ScreenMode mode);
