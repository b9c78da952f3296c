// What the drawing services share behind their public calls: the graphics-mode check,
// pixel coordinates and direct access to the framebuffer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/machine.h"
#include "platform/program.h"

// Far beyond any screen, yet small enough that products of two coordinates fit 64 bits.
inline constexpr double coordinate_limit = 1 << 24;

// Nearest integer, ties to even, as round_even gives it, but without a library call: adding
// and taking away 1.5 * 2^52 leaves no fraction bits, so the sum rounds in the current (nearest,
// ties to even) mode. Exact for every value within the limit.
inline int64_t pixel_coordinate(double v) {
    constexpr double rounding_shift = 0x1.8p52;
    double bounded = std::clamp(v, -coordinate_limit, coordinate_limit);
    return static_cast<int64_t>((bounded + rounding_shift) - rounding_shift);
}

// Pixels exist only in the graphics modes.
inline void require_graphics(std::string_view call) {
    if (machine.mode == ScreenMode::text_80x25)
        error_stop(PlatformError::illegal_function_call, call);
}

// One unsigned comparison an axis: a negative coordinate wraps past every width.
inline bool on_screen(int64_t x, int64_t y) {
    return static_cast<uint64_t>(x) < static_cast<uint64_t>(machine.width) &&
           static_cast<uint64_t>(y) < static_cast<uint64_t>(machine.height);
}

inline uint8_t* pixel_row(int64_t y) { return machine.pixels.data() + y * machine.width; }

inline uint8_t mode_colour(int colour) {
    return static_cast<uint8_t>(colour & machine.colour_mask);
}
