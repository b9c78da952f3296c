/*
 * Reduces a 24-bit colour to the code that suits a terminal's depth, and writes such codes as SGR
 * escape sequences. The two steps are separate: terminal_colour picks the code and append_colours
 * formats it later, so both need the same TerminalColours value, because the same number means
 * different things at different depths. The palette searches compare whole colours by squared RGB
 * distance.
 */
#include "hosts/terminal/terminal_colour.h"

#include <charconv>
#include <cstdlib>

namespace {

// The VGA's 16 text colours in ANSI order (red before blue), so that the text mode's colours map
// to the ANSI colours one for one.
constexpr uint32_t ansi_colours[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};
// The levels of each channel of the 256-colour palette's 6x6x6 cube (indices 16-231).
constexpr int cube_levels[6] = {0, 95, 135, 175, 215, 255};

int red(uint32_t rgb) { return static_cast<int>(rgb >> 16 & 0xFF); }
int green(uint32_t rgb) { return static_cast<int>(rgb >> 8 & 0xFF); }
int blue(uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// The strict comparison keeps the lower level on a tie: 115 is 20 away from both 95 and 135 and
// gives index 1.
int nearest_cube_level(int value) {
    int best = 0;
    for (int level = 1; level < 6; ++level)
        if (std::abs(cube_levels[level] - value) < std::abs(cube_levels[best] - value))
            best = level;
    return best;
}

uint32_t rgb_of(int r, int g, int b) {
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// The cube's nearest entry, or the grey ramp's (232-255: 8, 18, ..., 238) when that is nearer.
uint32_t nearest_256(uint32_t rgb) {
    int r = nearest_cube_level(red(rgb)), g = nearest_cube_level(green(rgb)),
        b = nearest_cube_level(blue(rgb));
    uint32_t cube = rgb_of(cube_levels[r], cube_levels[g], cube_levels[b]);
    int mean = (red(rgb) + green(rgb) + blue(rgb)) / 3;
    // Adding 5 rounds to the nearest grey: a mean of 100 gives step 9, level 98. A mean of 255
    // would give step 25 and is held to 23, the last grey.
    int step = mean < 8 ? 0 : std::min(23, (mean - 8 + 5) / 10);
    int level = 8 + 10 * step;
    // On a tie the cube entry wins.
    if (colour_distance(rgb_of(level, level, level), rgb) < colour_distance(cube, rgb))
        return static_cast<uint32_t>(232 + step);
    return static_cast<uint32_t>(16 + 36 * r + 6 * g + b);
}

uint32_t nearest_ansi(uint32_t rgb) {
    uint32_t best = 0;
    // Equally near colours resolve to the lowest index.
    for (uint32_t index = 1; index < 16; ++index)
        if (colour_distance(ansi_colours[index], rgb) < colour_distance(ansi_colours[best], rgb))
            best = index;
    return best;
}

}  // namespace

int colour_distance(uint32_t a, uint32_t b) {
    int dr = red(a) - red(b), dg = green(a) - green(b), db = blue(a) - blue(b);
    return dr * dr + dg * dg + db * db;
}

// The weights add up to 1000, so white gives exactly 255.
int luma(uint32_t rgb) { return (299 * red(rgb) + 587 * green(rgb) + 114 * blue(rgb)) / 1000; }

uint32_t terminal_colour(uint32_t rgb, TerminalColours colours) {
    switch (colours) {
        case TerminalColours::palette256:
            return nearest_256(rgb);
        case TerminalColours::ansi16:
            return nearest_ansi(rgb);
        case TerminalColours::mono:
            // Light from half brightness up.
            return luma(rgb) >= 128 ? 1 : 0;
        default:
            return rgb;
    }
}

namespace {

void append_number(std::string& out, uint32_t value) {
    // Ten digits hold the largest 32-bit value, 4294967295, so the conversion cannot run out of
    // room.
    char digits[10];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void append_parameters(std::string& out, bool ink, uint32_t colour, TerminalColours colours) {
    switch (colours) {
        case TerminalColours::palette256:
            out += ink ? "38;5;" : "48;5;";
            append_number(out, colour);
            return;
        case TerminalColours::ansi16:
            // Bright colours sit 60 above the normal ones: colour 12 is 94 as ink and 104 as
            // paper.
            append_number(out, (ink ? 30 : 40) + (colour >= 8 ? 60 : 0) + colour % 8);
            return;
        case TerminalColours::mono:
            out += colour ? "7" : "27";
            return;
        default:
            out += ink ? "38;2;" : "48;2;";
            append_number(out, colour >> 16);
            out += ';';
            append_number(out, colour >> 8 & 0xFF);
            out += ';';
            append_number(out, colour & 0xFF);
    }
}

}  // namespace

void append_colours(std::string& out, std::optional<uint32_t> ink, std::optional<uint32_t> paper,
                    TerminalColours colours) {
    // The ink is dropped before the test for nothing to do, so in monochrome an ink alone writes
    // no empty sequence, which a terminal would take as a full reset.
    if (colours == TerminalColours::mono) ink.reset();
    if (!ink && !paper) return;
    out += "\x1b[";
    if (ink) append_parameters(out, true, *ink, colours);
    if (ink && paper) out += ';';
    if (paper) append_parameters(out, false, *paper, colours);
    out += 'm';
}
