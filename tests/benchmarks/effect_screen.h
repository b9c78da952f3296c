// The plain 320x200 pixel array that the effects' reference loops draw on.
#pragma once

#include <array>
#include <cstdint>

namespace effect_bench {

constexpr int width = 320;
constexpr int height = 200;

using Screen = std::array<uint8_t, width * height>;

// Off-screen writes are dropped; off-screen reads give -1.
inline void put(Screen& screen, long x, long y, int colour) {
    if (x >= 0 && x < width && y >= 0 && y < height)
        screen[y * width + x] = static_cast<uint8_t>(colour);
}

inline int get(const Screen& screen, long x, long y) {
    return x >= 0 && x < width && y >= 0 && y < height ? screen[y * width + x] : -1;
}

}  // namespace effect_bench
