// Effects 5 to 9, each a whole run with free running on (no waits), beside a loop that does the
// same work straight on an array of pixels: what the drawing calls cost over the bare work.
// The machine's reset and mode switch before each run are left out of the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "effect_bench.h"
#include "platform/numbers.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effects/effects.h"

namespace {

using effect_bench::get;
using effect_bench::height;
using effect_bench::put;
using effect_bench::Screen;
using effect_bench::time_whole_runs;
using effect_bench::width;

void fill_pattern(Screen& screen) {
    for (int i = 0; i < width * height; ++i) screen[i] = static_cast<uint8_t>(i * 7 + i / 320);
}

void plot_pattern() {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) plot(x, y, (y * width + x) * 7 + y);
}

int below(int n) { return static_cast<int>(std::floor(double{random_unit()} * n)); }

// A line by steps along its longer axis, both ends drawn.
void array_line(Screen& screen, long x1, long y1, long x2, long y2, int colour) {
    long steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (long i = 0; i <= steps; ++i) {
        double f = steps == 0 ? 0 : double(i) / steps;
        put(screen, std::lrint(x1 + (x2 - x1) * f), std::lrint(y1 + (y2 - y1) * f), colour);
    }
}

void array_box(Screen& screen, long x1, long y1, long x2, long y2, int colour) {
    long left = std::max(std::min(x1, x2), 0L), right = std::min(std::max(x1, x2), long{width - 1});
    long top = std::max(std::min(y1, y2), 0L),
         bottom = std::min(std::max(y1, y2), long{height - 1});
    for (long y : {y1, y2})
        if (y >= 0 && y < height)
            for (long x = left; x <= right; ++x)
                screen[y * width + x] = static_cast<uint8_t>(colour);
    for (long x : {x1, x2})
        if (x >= 0 && x < width)
            for (long y = top; y <= bottom; ++y)
                screen[y * width + x] = static_cast<uint8_t>(colour);
}

// ---- Bouncing path: 3000 bounces.

constexpr int16_t path_bounces = 3000;

void BM_BouncingPathRun(benchmark::State& state) {
    time_whole_runs(state, 6, path_bounces, run_bouncing_path);
}
BENCHMARK(BM_BouncingPathRun)->Unit(benchmark::kMicrosecond);

void BM_BouncingPathArray(benchmark::State& state) {
    static Screen screen;
    reset_random();
    for (int draw = 0; draw < 4; ++draw) random_unit();
    const float k = to_single((std::floor(double{random_unit()} * 16) + 1) / 10);
    for (auto _ : state) {
        screen.fill(0);
        float umax = to_single(319.0 / k), u = 0, v = 0, du = 1, dv = 1;
        long x = 0, y = 0;
        for (int n = 1; n <= path_bounces; ++n) {
            float Du = du > 0 ? umax - u : u, Dv = dv > 0 ? 199 - v : v;
            bool vertical_wall = !(Du > Dv);
            float t = vertical_wall ? Du : Dv;
            u = t * du + u;
            v = t * dv + v;
            long x2 = std::lrint(double{u} * k), y2 = std::lrint(v);
            array_line(screen, x, y, x2, y2, 128);
            put(screen, x2, y2, 5);
            x = x2;
            y = y2;
            (vertical_wall ? du : dv) *= -1;
        }
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_BouncingPathArray)->Unit(benchmark::kMicrosecond);

// ---- Colour bands: 20 bands.

constexpr int16_t last_band = 19;

void BM_ColourBandsRun(benchmark::State& state) {
    time_whole_runs(state, 7, last_band, run_colour_bands);
}
BENCHMARK(BM_ColourBandsRun)->Unit(benchmark::kMicrosecond);

void BM_ColourBandsArray(benchmark::State& state) {
    static Screen screen;
    for (auto _ : state) {
        screen.fill(0);
        reset_random();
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
                    if (d1 * d2 != 0)
                        put(screen, x + 1, y, 128 + (get(screen, x + 1, y) + j) % 128);
                }
            }
        }
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_ColourBandsArray)->Unit(benchmark::kMicrosecond);

// ---- Wandering boxes: 2000 frames.

constexpr int16_t last_frame = 1999;

void BM_WanderingBoxesRun(benchmark::State& state) {
    time_whole_runs(state, 8, last_frame, run_wandering_boxes);
}
BENCHMARK(BM_WanderingBoxesRun)->Unit(benchmark::kMicrosecond);

void BM_WanderingBoxesArray(benchmark::State& state) {
    static Screen screen;
    static std::array<int32_t, 64> palette;
    for (auto _ : state) {
        screen.fill(0);
        reset_random();
        float x = 160, y = 100, dx = 0, dy = 0, a = 0, r = 0, g = 0, b = 0;
        int p = 15, e = 0;
        auto pair = [&] {
            x = static_cast<float>(basic_mod(x + 320.0, 320));
            y = static_cast<float>(basic_mod(y + 200.0, 200));
            long x2 = basic_mod(double{x} + dx + 320, 320),
                 y2 = basic_mod(double{y} + dy + 200, 200);
            long ix = std::lrint(x), iy = std::lrint(y), idx = std::lrint(dx), idy = std::lrint(dy);
            array_box(screen, ix, iy, ix + idx, iy + idy, 128 + std::abs(p));
            array_box(screen, x2, y2, x2 - idx, y2 - idy, 128 + std::abs(p));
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
            palette[e] = int(r * e) + 256 * int(g * e) + 65536 * int(b * e);
            e = (e + 1) % 64;
        }
        benchmark::DoNotOptimize(screen.data());
        benchmark::DoNotOptimize(palette.data());
    }
}
BENCHMARK(BM_WanderingBoxesArray)->Unit(benchmark::kMicrosecond);

// ---- Shaded discs: 20 discs.

constexpr int16_t last_disc = 19;

void BM_ShadedDiscsRun(benchmark::State& state) {
    time_whole_runs(state, 9, last_disc, run_shaded_discs);
}
BENCHMARK(BM_ShadedDiscsRun)->Unit(benchmark::kMicrosecond);

void BM_ShadedDiscsArray(benchmark::State& state) {
    static Screen screen;
    for (auto _ : state) {
        screen.fill(0);
        reset_random();
        for (int disc = 0; disc <= last_disc; ++disc) {
            float cx = to_single(below(384) - 32), cy = to_single(below(264) - 32);
            for (int i = -63; i <= 63; ++i) {
                long x = std::lrint(cx + i);
                if (x < 0 || x > 319) continue;
                float h = to_single(std::sqrt(double(3969 - i * i)));
                for (float j = -h; j <= h; j = to_single(j + 1.0)) {
                    long y = std::lrint(double{cy} + j);
                    long n = std::lrint(get(screen, x, y) +
                                        (63 - std::sqrt(double(i * i) + double{j} * j)));
                    put(screen, x, y, static_cast<int>(128 + n % 128));
                }
            }
        }
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_ShadedDiscsArray)->Unit(benchmark::kMicrosecond);

// ---- Rotating rings: 50 passes over a patterned screen.

constexpr int16_t last_pass = 49;

void BM_RotatingRingsRun(benchmark::State& state) {
    time_whole_runs(state, 10, last_pass, run_rotating_rings, plot_pattern);
}
BENCHMARK(BM_RotatingRingsRun)->Unit(benchmark::kMicrosecond);

// The same strips through a strip buffer, as the effect moves them: each strip is copied out
// and written back one place on, so every pixel is moved twice. Rows go by memcpy, columns a
// pixel at a time, as their pixels lie apart in memory.
void copy_column(uint8_t* to, int to_stride, const uint8_t* from, int from_stride, int count) {
#pragma GCC unroll 8
    for (int i = 0; i < count; ++i) to[i * to_stride] = from[i * from_stride];
}

void BM_RotatingRingsArray(benchmark::State& state) {
    static Screen screen;
    static std::array<uint8_t, 400> strip;
    for (auto _ : state) {
        state.PauseTiming();
        fill_pattern(screen);
        state.ResumeTiming();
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
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_RotatingRingsArray)->Unit(benchmark::kMicrosecond);

}  // namespace
