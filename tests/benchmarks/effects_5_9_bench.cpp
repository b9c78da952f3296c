// Effects 5 to 9, each a whole run with free running on (no waits), beside its reference loop
// (effect_references.h) doing the same work straight on an array of pixels: what the drawing
// calls cost over the bare work. The machine's reset and mode switch before each run are left
// out of the timing.
#include <benchmark/benchmark.h>

#include "effect_bench.h"
#include "effect_references.h"
#include "platform/screen.h"
#include "tavik/effects/effects.h"

namespace {

using effect_bench::height;
using effect_bench::Screen;
using effect_bench::time_reference;
using effect_bench::time_whole_runs;
using effect_bench::width;
namespace reference = effect_reference;

void BM_PulsingBoxesRun(benchmark::State& state) {
    time_whole_runs(state, 5, reference::box_periods, run_pulsing_boxes);
}
BENCHMARK(BM_PulsingBoxesRun)->Unit(benchmark::kMicrosecond);

void BM_PulsingBoxesArray(benchmark::State& state) {
    time_reference(state, reference::pulsing_boxes);
}
BENCHMARK(BM_PulsingBoxesArray)->Unit(benchmark::kMicrosecond);

void BM_BouncingPathRun(benchmark::State& state) {
    time_whole_runs(state, 6, reference::path_bounces, run_bouncing_path);
}
BENCHMARK(BM_BouncingPathRun)->Unit(benchmark::kMicrosecond);

void BM_BouncingPathArray(benchmark::State& state) {
    time_reference(state, reference::bouncing_path);
}
BENCHMARK(BM_BouncingPathArray)->Unit(benchmark::kMicrosecond);

void BM_ColourBandsRun(benchmark::State& state) {
    time_whole_runs(state, 7, reference::last_band, run_colour_bands);
}
BENCHMARK(BM_ColourBandsRun)->Unit(benchmark::kMicrosecond);

void BM_ColourBandsArray(benchmark::State& state) {
    time_reference(state, reference::colour_bands);
}
BENCHMARK(BM_ColourBandsArray)->Unit(benchmark::kMicrosecond);

void BM_WanderingBoxesRun(benchmark::State& state) {
    time_whole_runs(state, 8, reference::last_frame, run_wandering_boxes);
}
BENCHMARK(BM_WanderingBoxesRun)->Unit(benchmark::kMicrosecond);

void BM_WanderingBoxesArray(benchmark::State& state) {
    time_reference(state, reference::wandering_boxes);
}
BENCHMARK(BM_WanderingBoxesArray)->Unit(benchmark::kMicrosecond);

void BM_ShadedDiscsRun(benchmark::State& state) {
    time_whole_runs(state, 9, reference::last_disc, run_shaded_discs);
}
BENCHMARK(BM_ShadedDiscsRun)->Unit(benchmark::kMicrosecond);

void BM_ShadedDiscsArray(benchmark::State& state) {
    time_reference(state, reference::shaded_discs);
}
BENCHMARK(BM_ShadedDiscsArray)->Unit(benchmark::kMicrosecond);

// ---- Rotating rings: 50 passes over a patterned screen.

void plot_pattern() {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) plot(x, y, (y * width + x) * 7 + y);
}

void BM_RotatingRingsRun(benchmark::State& state) {
    time_whole_runs(state, 10, reference::last_pass, run_rotating_rings, plot_pattern);
}
BENCHMARK(BM_RotatingRingsRun)->Unit(benchmark::kMicrosecond);

void BM_RotatingRingsArray(benchmark::State& state) {
    static Screen screen;
    for (auto _ : state) {
        state.PauseTiming();
        reference::fill_pattern(screen);
        state.ResumeTiming();
        reference::rotating_rings(screen);
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_RotatingRingsArray)->Unit(benchmark::kMicrosecond);

}  // namespace
