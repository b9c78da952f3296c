// Effects 1 to 4, each a whole run with free running on (no waits), beside a loop that does the
// same arithmetic straight on an array of pixels: what the drawing calls, the key checks and the
// palette fill cost over the bare work. Resetting the machine is left out of the timing.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "effect_bench.h"
#include "platform/numbers.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effects/effects.h"
#include "tavik/effects/formula_patterns.h"
#include "tavik/effects/voxel_cube.h"

namespace {

using effect_bench::get;
using effect_bench::height;
using effect_bench::put;
using effect_bench::Screen;
using effect_bench::time_whole_runs;
using effect_bench::width;

void skip_draws(int n) {
    for (int i = 0; i < n; ++i) random_unit();
}

// ---- Voxel cube: edge 12, a block of 23^3 cells that overflows the screen at top and bottom.

constexpr int16_t cube_edge = 12;

void BM_VoxelCubeRun(benchmark::State& state) {
    time_whole_runs(state, 2, cube_edge, run_voxel_cube);
}
BENCHMARK(BM_VoxelCubeRun)->Unit(benchmark::kMicrosecond);

void BM_VoxelCubeArray(benchmark::State& state) {
    static Screen screen;
    for (auto _ : state) {
        screen.fill(0);
        reset_random();
        skip_draws(1);
        CellArray cells = make_cell_array(cube_edge);
        scatter_strokes(cells);
        copy_walls(cells);
        skip_draws(3);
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
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_VoxelCubeArray)->Unit(benchmark::kMicrosecond);

// ---- Expanding rings: all 190 rings on a black screen.

void BM_ExpandingRingsRun(benchmark::State& state) {
    time_whole_runs(state, 3, 0, run_expanding_rings);
}
BENCHMARK(BM_ExpandingRingsRun)->Unit(benchmark::kMicrosecond);

void BM_ExpandingRingsArray(benchmark::State& state) {
    static Screen screen;
    constexpr int offsets[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (auto _ : state) {
        screen.fill(0);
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
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_ExpandingRingsArray)->Unit(benchmark::kMicrosecond);

// ---- Formula patterns: the whole screen once, with the formula the starting state picks.

void BM_FormulaPatternsRun(benchmark::State& state) {
    time_whole_runs(state, 4, 0, run_formula_patterns);
}
BENCHMARK(BM_FormulaPatternsRun)->Unit(benchmark::kMicrosecond);

void BM_FormulaPatternsArray(benchmark::State& state) {
    static Screen screen;
    for (auto _ : state) {
        screen.fill(0);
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
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_FormulaPatternsArray)->Unit(benchmark::kMicrosecond);

// ---- Pulsing boxes: 2000 periods, one box each when free running.

constexpr int16_t box_periods = 2000;

void BM_PulsingBoxesRun(benchmark::State& state) {
    time_whole_runs(state, 5, box_periods, run_pulsing_boxes);
}
BENCHMARK(BM_PulsingBoxesRun)->Unit(benchmark::kMicrosecond);

// The outline's four sides in the drawing order, the dash mask running on across them.
void array_dashed_box(Screen& screen, long x1, long y1, long x2, long y2, int colour,
                      uint16_t mask) {
    auto pixel = [&](long x, long y) {
        mask = static_cast<uint16_t>(mask << 1 | mask >> 15);
        if (mask & 1) put(screen, x, y, colour);
    };
    auto across = [&](long y) {
        for (long x = std::min(x1, x2); x <= std::max(x1, x2); ++x) pixel(x, y);
    };
    auto down = [&](long x) {
        const long step = y2 >= y1 ? 1 : -1;
        for (long y = y1;; y += step) {
            pixel(x, y);
            if (y == y2) break;
        }
    };
    across(y2);
    across(y1);
    down(x2);
    down(x1);
}

void BM_PulsingBoxesArray(benchmark::State& state) {
    static Screen screen;
    for (auto _ : state) {
        screen.fill(0);
        reset_random();
        skip_draws(4);
        float half_width = 0, half_height = 0, h = 1;
        for (int i = 1; i <= box_periods; ++i) {
            half_width += 1, half_height += 1;
            if (half_height == 100) half_height = -100;
            if (half_width == 160) half_width = -160;
            h += 1;
            if (h == 64) h = -63;
            const auto style = static_cast<int16_t>(std::floor(random_unit() * 65536.0) - 32768);
            array_dashed_box(screen, std::lrint(160 - half_width), std::lrint(100 - half_height),
                             std::lrint(half_width + 160), std::lrint(half_height + 100),
                             static_cast<int>(std::lrint(128 + std::fabs(h))),
                             static_cast<uint16_t>(style));
        }
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_PulsingBoxesArray)->Unit(benchmark::kMicrosecond);

}  // namespace
