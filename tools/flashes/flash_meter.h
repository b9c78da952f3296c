// How often a sequence of pictures flashes, by the general flash and red flash thresholds: the
// most flashes in any one second over an area of the visual field. docs/flashes.md says how.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/flashes/area_transitions.h"
#include "tools/flashes/pixel_transitions.h"

// The most flashes found in any one second: general (luminance) flashes and red flashes. A
// flash is a pair of transitions, so an odd transition left over does not make one.
struct FlashCounts {
    int general = 0;
    int red = 0;
};

// More than this many flashes of either kind in one second are over the threshold.
inline constexpr int most_flashes_below_threshold = 3;

inline bool over_threshold(FlashCounts counts) {
    return counts.general > most_flashes_below_threshold ||
           counts.red > most_flashes_below_threshold;
}

class FlashMeter {
public:
    FlashMeter(int width, int height);

    // The next picture, 0xRRGGBB a pixel, width x height, shown from start_cs hundredths of a
    // second on (start times never go back).
    void add_picture(const std::vector<uint32_t>& picture, int64_t start_cs);

    FlashCounts worst_second() const;

private:
    PixelTransitions pixels_;
    AreaTransitions general_;
    AreaTransitions red_;
    Transitions found_;
};
