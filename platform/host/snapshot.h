// What the end of a run writes: the screen as PNG, the text grid as UTF-8 lines.
#pragma once

#include <string>
#include <vector>

// Graphics modes as indexed PNG at the mode's resolution with the palette widened to 8 bits;
// the text mode as an RGB picture of the grid drawn with the font. False when it cannot be written.
bool write_snapshot(const std::string& path);
// The text grid of the current mode, one line per row, trailing blanks removed, in UTF-8.
std::vector<std::string> text_grid_lines();
// 6-bit palette component widened to 8 bits.
inline int widen_component(int c) { return (c << 2) | (c >> 4); }
