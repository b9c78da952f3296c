// What the effect benchmarks share: a whole free-running run of one effect, timed without the
// machine's reset, the mode switch and the record set-up before it.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "effect_screen.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "tavik/state/player_state.h"

namespace effect_bench {

// The machine reset into 320x200 graphics, the clock started, a fresh player with free running
// on, and effect record `record` set to exactly `count` iterations.
inline void start_run(int record, int16_t count) {
    reset_tavik();
    set_mode(ScreenMode::graphics_320x200);
    start_clock(true, 0, 1);
    player().free_running = 1;
    player().effect_record = static_cast<int16_t>(record);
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

// Times one reference loop (effect_references.h) on a cleared array.
template <typename Reference>
void time_reference(benchmark::State& state, Reference draw) {
    static Screen screen;
    for (auto _ : state) {
        screen.fill(0);
        draw(screen);
        benchmark::DoNotOptimize(screen.data());
    }
}

}  // namespace effect_bench
