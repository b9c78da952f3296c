#include "platform/palettes.h"

#include <array>

#include "platform/machine.h"

namespace {

// The 16 standard colours, 6 bits a component.
constexpr std::array<Rgb6, 16> standard_colours{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0x2A},
    {0x00, 0x2A, 0x00},
    {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00},
    {0x2A, 0x00, 0x2A},
    {0x2A, 0x15, 0x00},
    {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15},
    {0x15, 0x15, 0x3F},
    {0x15, 0x3F, 0x15},
    {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15},
    {0x3F, 0x15, 0x3F},
    {0x3F, 0x3F, 0x15},
    {0x3F, 0x3F, 0x3F},
}};

constexpr std::array<uint8_t, 16> grey_ramp{0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                            0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// The nine hue circles of the 256-colour default: three intensities by three saturations, each
// given by the five component levels its 24 hues step through.
constexpr std::array<std::array<uint8_t, 5>, 9> hue_levels{{
    {0x00, 0x10, 0x1F, 0x2F, 0x3F},
    {0x1F, 0x27, 0x2F, 0x37, 0x3F},
    {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C},
    {0x0E, 0x11, 0x15, 0x18, 0x1C},
    {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10},
    {0x08, 0x0A, 0x0C, 0x0E, 0x10},
    {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
}};

// Around the circle from blue through magenta, red, yellow, green and cyan: which level
// (0 lowest .. 4 highest) each component takes at each of the 24 hues.
constexpr std::array<std::array<uint8_t, 3>, 24> hue_circle{{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

void load_256_colour_default() {
    int entry = 0;
    for (const Rgb6& colour : standard_colours) machine.palette[entry++] = colour;
    for (uint8_t grey : grey_ramp) machine.palette[entry++] = {grey, grey, grey};
    for (const auto& levels : hue_levels)
        for (const auto& hue : hue_circle)
            machine.palette[entry++] = {levels[hue[0]], levels[hue[1]], levels[hue[2]]};
    while (entry < 256) machine.palette[entry++] = {0, 0, 0};
}

}  // namespace

void load_default_palette(ScreenMode mode) {
    if (mode == ScreenMode::graphics_320x200) {
        load_256_colour_default();
    } else {
        machine.palette.fill({0, 0, 0});
        for (int i = 0; i < 16; ++i) machine.palette[i] = standard_colours[i];
    }
    note_drawing();
}
