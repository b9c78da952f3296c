// Each effect's work done the simplest fast way straight on an array of pixels, without the
// drawing calls, the key checks and the palette fill: the reference the effect benchmarks time
// beside the effect, and which tests/tavik/effect_references_tests.cpp checks draws the same
// pixels as the effect from the same random state. Each starts from the screen it is given,
// with the random generator reset, drawing in the bank at 128 as an effect's first run does.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "effect_screen.h"
#include "platform/numbers.h"
#include "platform/random.h"
#include "tavik/effects/column_fill.h"
#include "tavik/effects/formula_patterns.h"
#include "tavik/effects/voxel_cube.h"

namespace effect_reference {

using effect_bench::get;
using effect_bench::height;
using effect_bench::put;
using effect_bench::Screen;
using effect_bench::width;

// The iteration counts the benchmarks and the tests run.
constexpr int16_t cube_edge = 12;
constexpr int16_t box_periods = 2000;
constexpr int16_t path_bounces = 3000;
constexpr int16_t last_band = 19;
constexpr int16_t last_frame = 1999;
constexpr int16_t last_disc = 19;
constexpr int16_t last_pass = 49;

// The draws made before the effect's own: 3 for the palette fill, 1 for the iteration count.
inline void skip_draws(int n) {
    for (int i = 0; i < n; ++i) random_unit();
}

inline int below(int n) { return static_cast<int>(std::floor(double{random_unit()} * n)); }

inline void column_fill(Screen& screen) {
    reset_random();
    skip_draws(3);
    std::array<int16_t, width> heights{};
    const int rule = below(3);
    float v = 0;
    for (int full = 0; full < width;) {
        const int x = below(width);
        int16_t& h = heights[x];
        if (h < 0) continue;
        v = next_fill_value(rule, v, x, h);
        screen[h * width + x] = static_cast<uint8_t>(round_even(128 + std::fabs(double{v})));
        if (++h == height) h = -1, ++full;
    }
}

inline void voxel_cube(Screen& screen) {
    reset_random();
    skip_draws(1);
    CellArray cells = make_cell_array(cube_edge);
    scatter_strokes(cells);
    copy_walls(cells);
    const float m = cube_edge - 1, s = 10;
    const float g = to_single(16.0 / (2 * cube_edge - 1));
    const float x0 = to_single(160 - double{m} * s * double{0.3f});
    const float y0 = to_single(95 - double{m} * s * double{1.7f});
    const int last = 2 * (cube_edge - 1);
    for (int a = 0; a <= last; ++a)
        for (int b = 0; b <= last; ++b)
            for (int h = last; h >= 0; --h) {
                if (!large_cell_filled(cells, a, b, h)) continue;
                const float ox = to_single(b * 10.0 + x0), oy = to_single(h * 10.0 + y0);
                auto point = [&](float u, float w, float z) {
                    float d = to_single((a * 10.0 + z) / std::sqrt(2.0));
                    float colour = z == s   ? to_single(63 - a * double{g})
                                   : w == 0 ? to_single(47 - h * double{g})
                                            : to_single(31 - b * double{g});
                    put(screen, std::lrint(double{u} - d + ox), std::lrint(double{oy} + d + w),
                        static_cast<int>(std::lrint(128 + double{colour})));
                };
                for (float p = 0; p <= s; ++p)
                    for (float q = 0; q <= s; ++q) {
                        point(p, q, s);
                        point(p, 0, q);
                        point(s, p, q);
                    }
            }
}

inline void expanding_rings(Screen& screen) {
    constexpr int offsets[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    reset_random();
    skip_draws(3);
    for (float r = 1; r <= 190; ++r) {
        const float step = to_single(0.5 / r);
        for (float a = 0; a <= 2 * 3.1415f; a = to_single(double{a} + step)) {
            const float x = to_single(160 + r * std::sin(double{a}));
            const float y = to_single(100 + r * std::cos(double{a}));
            float sum = 0, count = 0;
            for (const auto& offset : offsets) {
                int p = get(screen, std::lrint(double{x} + offset[0]),
                            std::lrint(double{y} + offset[1]));
                if (p != 0) count += 1, sum += float(p % 128);
            }
            if (count > 1) sum = to_single(double{sum} / count);
            const long v = std::lrint(std::floor(sum) + std::floor(random_unit() * 3.0) + 1);
            put(screen, std::lrint(x), std::lrint(y), static_cast<int>(128 + v % 128));
        }
    }
}

inline void formula_patterns(Screen& screen) {
    reset_random();
    skip_draws(3);
    const float zoom = to_single((std::floor(random_unit() * 10.0) + 1) / 10);
    const int f = static_cast<int>(std::floor(random_unit() * 17.0));
    for (int x = 0; x < width; ++x) {
        const float p = to_single(std::fabs(x - 159.0) * zoom + double{0.01f});
        for (int y = 0; y < height; ++y) {
            const float q = to_single(std::fabs(y - 99.0) * zoom + double{0.01f});
            const float v = formula_value(f, p, q);
            uint8_t& pixel = screen[y * width + x];
            pixel = static_cast<uint8_t>(128 + std::lrint(pixel + double{v}) % 128);
        }
    }
}

// The mask turned left n times.
inline uint16_t turned(uint16_t mask, long n) {
    int turns = static_cast<int>(n % 16);
    return turns == 0 ? mask : static_cast<uint16_t>(mask << turns | mask >> (16 - turns));
}

// count pixels from (x, y) in steps (dx, dy), drawn where the bit leaving bit 15 of the
// turning mask is 1; the part off the screen only turns the mask.
inline void dashed_run(Screen& screen, long x, long y, long dx, long dy, long count, int colour,
                       uint16_t& mask) {
    for (long i = 0; i < count; ++i, x += dx, y += dy) {
        bool draw = mask & 0x8000;
        mask = static_cast<uint16_t>(mask << 1 | mask >> 15);
        if (draw && x >= 0 && x < width && y >= 0 && y < height)
            screen[y * width + x] = static_cast<uint8_t>(colour);
    }
}

// The outline's sides in the drawing order (bottom, top, right, left), the mask running on
// across them; a side wholly off the screen only turns it.
inline void dashed_box(Screen& screen, long x1, long y1, long x2, long y2, int colour,
                       uint16_t mask) {
    const long left = std::min(x1, x2), across = std::abs(x2 - x1) + 1,
               down = std::abs(y2 - y1) + 1;
    const long step = y2 >= y1 ? 1 : -1;
    for (long y : {y2, y1}) {
        if (y < 0 || y >= height)
            mask = turned(mask, across);
        else
            dashed_run(screen, left, y, 1, 0, across, colour, mask);
    }
    for (long x : {x2, x1}) {
        if (x < 0 || x >= width)
            mask = turned(mask, down);
        else
            dashed_run(screen, x, y1, 0, step, down, colour, mask);
    }
}

inline void pulsing_boxes(Screen& screen) {
    reset_random();
    skip_draws(4);
    long half_width = 0, half_height = 0, h = 1;
    for (int i = 1; i <= box_periods; ++i) {
        if (++half_height == 100) half_height = -100;
        if (++half_width == 160) half_width = -160;
        if (++h == 64) h = -63;
        const auto style = static_cast<uint16_t>(below(65536) - 32768);
        dashed_box(screen, 160 - half_width, 100 - half_height, half_width + 160, half_height + 100,
                   static_cast<int>(128 + std::abs(h)), style);
    }
}

// Every pixel of the line from its end with the smaller x, both ends included: the minor
// coordinate moves at the steps where the exact line passes half a pixel, ties staying behind.
inline void line(Screen& screen, long x1, long y1, long x2, long y2, int colour) {
    if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
    const long dx = x2 - x1, rise = std::abs(y2 - y1), y_step = y2 < y1 ? -1 : 1;
    const bool x_major = dx >= rise;
    const long length = x_major ? dx : rise, minor_rise = x_major ? rise : dx;
    long x = x1, y = y1, remainder = length - 1;
    for (long i = 0; i <= length; ++i) {
        put(screen, x, y, colour);
        remainder += 2 * minor_rise;
        bool minor_step = remainder >= 2 * length;
        if (minor_step) remainder -= 2 * length;
        if (x_major)
            ++x, y += minor_step ? y_step : 0;
        else
            y += y_step, x += minor_step ? 1 : 0;
    }
}

inline void bouncing_path(Screen& screen) {
    reset_random();
    skip_draws(4);
    const float k = to_single((below(16) + 1) / 10.0);
    float umax = to_single(319.0 / k), u = 0, v = 0, du = 1, dv = 1;
    long x = 0, y = 0;
    for (int n = 1; n <= path_bounces; ++n) {
        float Du = du > 0 ? umax - u : u, Dv = dv > 0 ? 199 - v : v;
        bool vertical_wall = !(Du > Dv);
        float t = vertical_wall ? Du : Dv;
        u = t * du + u;
        v = t * dv + v;
        long x2 = std::lrint(double{u} * k), y2 = std::lrint(v);
        line(screen, x, y, x2, y2, 128);
        put(screen, x2, y2, 5);
        x = x2;
        y = y2;
        (vertical_wall ? du : dv) *= -1;
    }
}

inline void colour_bands(Screen& screen) {
    reset_random();
    skip_draws(4);
    for (int band = 0; band <= last_band; ++band) {
        int x0, y0, d1, d2, length, band_width;
        do {
            x0 = below(320), y0 = below(200), d1 = below(3) - 1, d2 = below(3) - 1;
            length = below(100) + 10, band_width = below(100) + 10;
        } while (d1 == 0 && d2 == 0);
        for (int j = 0; j <= band_width; ++j, x0 += d1, y0 += d2) {
            int x = x0, y = y0;
            for (int step = 0; step <= length; ++step) {
                x = (x + d2 + 320) % 320;
                y = (y - d1 + 200) % 200;
                put(screen, x, y, 128 + (get(screen, x, y) + j) % 128);
                if (d1 * d2 != 0) put(screen, x + 1, y, 128 + (get(screen, x + 1, y) + j) % 128);
            }
        }
    }
}

// A solid outline, its sides clipped to the screen.
inline void box(Screen& screen, long x1, long y1, long x2, long y2, int colour) {
    long left = std::max(std::min(x1, x2), 0L), right = std::min(std::max(x1, x2), long{width - 1});
    long top = std::max(std::min(y1, y2), 0L),
         bottom = std::min(std::max(y1, y2), long{height - 1});
    for (long y : {y1, y2})
        if (y >= 0 && y < height && left <= right)
            std::memset(&screen[y * width + left], colour, right - left + 1);
    for (long x : {x1, x2})
        if (x >= 0 && x < width)
            for (long y = top; y <= bottom; ++y)
                screen[y * width + x] = static_cast<uint8_t>(colour);
}

// The 64 outline colours wandering_boxes rewrites, one a frame.
inline std::array<int32_t, 64> wandering_palette;

// The effect seeds the generator with the clock's seconds: 0.05 once the palette fill has
// waited its tick on a fresh clock.
inline void wandering_boxes(Screen& screen) {
    reset_random();
    skip_draws(3);
    seed_random(0.05f);
    skip_draws(1);
    float x = 160, y = 100, dx = 0, dy = 0, a = 0, r = 0, g = 0, b = 0;
    int p = 15, e = 0;
    auto pair = [&] {
        x = static_cast<float>(basic_mod(x + 320.0, 320));
        y = static_cast<float>(basic_mod(y + 200.0, 200));
        long x2 = basic_mod(double{x} + dx + 320, 320), y2 = basic_mod(double{y} + dy + 200, 200);
        long ix = std::lrint(x), iy = std::lrint(y), idx = std::lrint(dx), idy = std::lrint(dy);
        box(screen, ix, iy, ix + idx, iy + idy, 128 + std::abs(p));
        box(screen, x2, y2, x2 - idx, y2 - idy, 128 + std::abs(p));
    };
    for (int k = 0; k <= last_frame; ++k) {
        pair();
        p = p >= 63 ? p - 126 : p + 1;
        x = to_single(x + std::sin(double{a}));
        y = to_single(y + std::cos(double{a}));
        pair();
        dx = to_single(dx + below(3) - 1);
        dy = to_single(dy + below(3) - 1);
        a = to_single(a + below(3) * 0.2 - 0.2);
        if (e == 0) r = below(64) / 64.0f, g = below(64) / 64.0f, b = below(64) / 64.0f;
        wandering_palette[e] = int(r * e) + 256 * int(g * e) + 65536 * int(b * e);
        e = (e + 1) % 64;
    }
}

inline void shaded_discs(Screen& screen) {
    reset_random();
    skip_draws(4);
    for (int disc = 0; disc <= last_disc; ++disc) {
        float cx = to_single(below(384) - 32), cy = to_single(below(264) - 32);
        for (int i = -63; i <= 63; ++i) {
            long x = std::lrint(cx + i);
            if (x < 0 || x > 319) continue;
            float h = to_single(std::sqrt(double(3969 - i * i)));
            for (float j = -h; j <= h; j = to_single(j + 1.0)) {
                long y = std::lrint(double{cy} + j);
                long n =
                    std::lrint(get(screen, x, y) + (63 - std::sqrt(double(i * i) + double{j} * j)));
                put(screen, x, y, static_cast<int>(128 + n % 128));
            }
        }
    }
}

// A screen-sized pattern for the rings to turn.
inline void fill_pattern(Screen& screen) {
    for (int i = 0; i < width * height; ++i) screen[i] = static_cast<uint8_t>(i * 7 + i / 320);
}

// Each strip is copied out and written back one place on, as the effect moves them, so every
// pixel is moved twice. Rows go by memcpy, columns a pixel at a time, as their pixels lie apart
// in memory.
inline void copy_column(uint8_t* to, int to_stride, const uint8_t* from, int from_stride,
                        int count) {
#pragma GCC unroll 8
    for (int i = 0; i < count; ++i) to[i * to_stride] = from[i * from_stride];
}

inline void rotating_rings(Screen& screen) {
    static std::array<uint8_t, 400> strip;
    for (int pass = 0; pass <= last_pass; ++pass)
        for (int m = 98; m >= 0; --m) {
            uint8_t* top = &screen[m * width];
            uint8_t* bottom = &screen[(199 - m) * width];
            const int left = m, right = 319 - m, row = right - left, column = 198 - 2 * m;
            const uint8_t top_left = top[left], bottom_right = bottom[right];
            std::memcpy(strip.data(), top + left + 1, row);
            std::memcpy(top + left, strip.data(), row);
            std::memcpy(strip.data(), bottom + left, row);
            std::memcpy(bottom + left + 1, strip.data(), row);
            copy_column(strip.data(), 1, &screen[(m + 1) * width + left], width, column);
            copy_column(&screen[(m + 2) * width + left], width, strip.data(), 1, column);
            copy_column(strip.data(), 1, &screen[(m + 1) * width + right], width, column);
            copy_column(&screen[m * width + right], width, strip.data(), 1, column);
            screen[(m + 1) * width + left] = top_left;
            screen[(198 - m) * width + right] = bottom_right;
        }
}

}  // namespace effect_reference
