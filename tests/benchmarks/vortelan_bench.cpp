// The sieve visualiser with the headless host and the virtual clock: the whole run up to the
// final wait, and the first pass over the 1000 cells alone.
#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "vortelan/sieve.h"

namespace {

void BM_VortelanFirstPass(benchmark::State& state) {
    reset_machine();
    set_mode(ScreenMode::graphics_640x480);
    for (auto _ : state) draw_grid();
}
BENCHMARK(BM_VortelanFirstPass)->Unit(benchmark::kMillisecond);

void BM_VortelanWholeRunToFinalWait(benchmark::State& state) {
    for (auto _ : state) {
        reset_vortelan();
        start_clock(true, 0, 1);
        run_animation();
    }
}
BENCHMARK(BM_VortelanWholeRunToFinalWait)->Unit(benchmark::kMillisecond);

}  // namespace
