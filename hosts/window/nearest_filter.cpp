#include "hosts/window/nearest_filter.h"

#include "platform/picture.h"

namespace {

// How far from the true ratio a step is tried, in units: a step d units off moves the edge
// at position p by d times p units, so steps farther off miss edges across any window.
constexpr int32_t step_reach = 64;

bool shows_nearest(int32_t step, int count, int sources) {
    for (int p = 0; p < count; ++p)
        if (filtered_source(p, step) != nearest_source(p, count, sources)) return false;
    return true;
}

}  // namespace

std::optional<int32_t> exact_filter_step(int count, int sources) {
    if (count <= 0 || sources <= 0) return std::nullopt;
    // The first step past the ratio, then outwards: an exact edge wants a step a little above.
    auto above = static_cast<int32_t>(static_cast<int64_t>(fixed_one) * sources / count + 1);
    for (int32_t off = 0; off <= step_reach; ++off) {
        if (shows_nearest(above + off, count, sources)) return above + off;
        if (above - off - 1 > 0 && shows_nearest(above - off - 1, count, sources))
            return above - off - 1;
    }
    return std::nullopt;
}
