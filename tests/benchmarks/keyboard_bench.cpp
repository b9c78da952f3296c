// What one key poll costs in a loop that draws between polls (so the poll never waits), on the
// virtual and the real clock, headless; and one clock read on the virtual clock (the real clock
// sleeps to the next tick when read this often).
#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/reset.h"

namespace {

void start(benchmark::State& state) {
    reset_machine();
    start_clock(state.range(0) != 0, 0, 1);
    state.SetLabel(state.range(0) != 0 ? "virtual clock" : "real clock");
}

void bm_poll_key(benchmark::State& state) {
    start(state);
    for (auto _ : state) {
        note_drawing(false);
        benchmark::DoNotOptimize(poll_key());
    }
}
BENCHMARK(bm_poll_key)->Arg(1)->Arg(0);

void bm_tick_byte(benchmark::State& state) {
    start(state);
    for (auto _ : state) {
        note_drawing(false);
        benchmark::DoNotOptimize(tick_byte());
    }
}
BENCHMARK(bm_tick_byte)->Arg(1);

}  // namespace
