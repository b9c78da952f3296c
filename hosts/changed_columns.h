// Where a picture differs from the one a host drew last, for the hosts that redraw only that
// (the window, the page's canvas): indices that changed, and indices whose colour changed.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/picture.h"

// Which of the 256 indices show a colour other than they did.
struct ColourChanges {
    std::array<bool, 256> changed{};
    bool any = false;

    void compare(const std::array<uint32_t, 256>& now, const std::array<uint32_t, 256>& before) {
        any = false;
        for (size_t index = 0; index < now.size(); ++index) {
            changed[index] = now[index] != before[index];
            any = any || changed[index];
        }
    }
    void clear() { *this = {}; }
    // Whether a pixel that shows index now, where index was was shown, looks different.
    bool differs(uint8_t now, uint8_t was) const { return now != was || (any && changed[now]); }
};

// The columns [first, last] of rows [top, bottom) in which picture differs from before (the
// indices of a picture of the same size) or shows an index whose colour changed; false when
// none does.
inline bool changed_columns(const IndexedPicture& picture, const std::vector<uint8_t>& before,
                            const ColourChanges& colours, int top, int bottom, int& first,
                            int& last) {
    int width = picture.width;
    first = width;
    last = -1;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* now = &picture.pixels[static_cast<size_t>(y) * width];
        const uint8_t* was = &before[static_cast<size_t>(y) * width];
        if (!colours.any && next_difference(now, was, 0, width) == width) continue;
        auto differs = [&](int x) { return colours.differs(now[x], was[x]); };
        int left = 0;
        while (left < first && !differs(left)) ++left;
        int right = width - 1;
        while (right > last && right >= left && !differs(right)) --right;
        first = std::min(first, left);
        if (right >= left) last = std::max(last, right);
    }
    return last >= first;
}
