// What the effect benchmarks share: a whole free-running run of one effect, timed without the
// machine's reset, the mode switch and the record set-up before it, and the plain pixel array
// that the bare-work loops draw on instead.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/shell/player_state.h"

namespace effect_bench {

constexpr int width = 320;
constexpr int height = 200;

using Screen = std::array<uint8_t, width * height>;

// The machine reset into 320x200 graphics, the clock started, a fresh player with free running
// on, and effect record `record` set to exactly `count` iterations.
inline void start_run(int record, int16_t count) {
    reset_machine();
    reset_player();
    set_mode(ScreenMode::graphics_320x200);
    start_clock(true, 0, 1);
    player().free_running = 1;
    EffectRecord& counted = player().effect_table[record];
    counted.iter_min = count;
    counted.iter_span = 0;
    counted.iter_scale = 1;
}

// Each iteration times run_effect() alone: start_run and then prepare() run with the timing
// paused.
template <typename Run, typename Prepare>
void time_whole_runs(benchmark::State& state, int record, int16_t count, Run run_effect,
                     Prepare prepare) {
    for (auto _ : state) {
        state.PauseTiming();
        start_run(record, count);
        prepare();
        state.ResumeTiming();
        run_effect();
    }
}

template <typename Run>
void time_whole_runs(benchmark::State& state, int record, int16_t count, Run run_effect) {
    time_whole_runs(state, record, count, run_effect, [] {});
}

// Off-screen writes are dropped; off-screen reads give -1.
inline void put(Screen& screen, long x, long y, int colour) {
    if (x >= 0 && x < width && y >= 0 && y < height)
        screen[y * width + x] = static_cast<uint8_t>(colour);
}

inline int get(const Screen& screen, long x, long y) {
    return x >= 0 && x < width && y >= 0 && y < height ? screen[y * width + x] : -1;
}

}  // namespace effect_bench
