// The screen as PNG: --snapshot at the mode's own resolution, screenshots as the window shows it.
#pragma once

#include <string>

// Graphics modes as indexed PNG at the mode's resolution with the palette widened to 8 bits;
// the text mode as an RGB picture of the grid drawn with the font. False when it cannot be written.
bool write_snapshot(const std::string& path);
// The screen as the window shows it at 4:3, for screenshots: every mode stretched to 640x480
// by nearest neighbour (320x200 and the text mode's 640x400 grid), as indexed PNG with the
// palette widened to 8 bits. False when it cannot be written.
bool write_four_three_picture(const std::string& path);
