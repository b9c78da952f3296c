// The screen as PNG, for --snapshot and screenshots.
#pragma once

#include <string>

// Graphics modes as indexed PNG at the mode's resolution with the palette widened to 8 bits;
// the text mode as an RGB picture of the grid drawn with the font. False when it cannot be written.
bool write_snapshot(const std::string& path);
