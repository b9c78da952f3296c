// The X server's nearest-neighbour filter (Render's "nearest" under a scaling transform) as
// integer arithmetic, to find the scale at which it shows exactly what the host's own scaling
// shows. The server takes position p's source at its centre, p + 1/2 times the transform's
// 16.16 fixed-point step rounded to a unit, less one unit so that an exact edge falls to the
// source before it; the host takes the source under the centre and an exact edge to the source
// after it. A step a little above the true ratio makes the two agree wherever the ratio allows.
#pragma once

#include <cstdint>
#include <optional>

// One in 16.16 fixed point, as the transform holds it.
inline constexpr int32_t fixed_one = 1 << 16;

// The source the server's nearest filter shows at position p for a step: the step times p, and
// the step's half rounded up to a whole unit (the transform of the centre's half, rounded),
// less one unit, whole. The same wherever a drawing starts, as it steps by whole units on.
inline int filtered_source(int position, int32_t step) {
    int64_t centre = static_cast<int64_t>(step) * position + (step + 1) / 2;
    return static_cast<int>((centre - 1) / fixed_one);
}

// The step at which the filter shows, at every one of count positions, the source of sources
// that nearest_source gives; none when no step near the ratio does.
std::optional<int32_t> exact_filter_step(int count, int sources);
