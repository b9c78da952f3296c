// Colours as a terminal of each depth is told them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hosts/host_settings.h"

// The colour the terminal is sent for 0xRRGGBB: the colour itself in 24-bit mode, the index of
// the nearest colour of the 256-colour palette's cube and grey ramp, the index of the nearest
// of the 16 ANSI colours (0-7 normal, 8-15 bright, with the VGA's values), or in monochrome 1
// for a light colour and 0 for a dark one.
uint32_t terminal_colour(uint32_t rgb, TerminalColours colours);
// One SGR sequence that sets the ink, the paper or both to colours terminal_colour gave (nothing
// when neither is given); in monochrome a light paper is shown as reverse video and the ink is
// left as it is.
void append_colours(std::string& out, std::optional<uint32_t> ink, std::optional<uint32_t> paper,
                    TerminalColours colours);
// The squared distance between two 0xRRGGBB colours.
int colour_distance(uint32_t a, uint32_t b);
// Rec. 601 luma of 0xRRGGBB, 0 to 255, rounded down.
int luma(uint32_t rgb);
