// What one key poll and one clock read cost in a program started as the launcher starts it with
// --display=none: the options parsed, the headless host chosen and started, the capture wired in.
// The loop draws between polls, so a poll never waits.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "launcher/run_program.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

// The benchmark the started program measures; run_program takes a plain entry function.
benchmark::State* measured = nullptr;

void poll_while_drawing() {
    for (auto _ : *measured) {
        note_drawing(false);
        benchmark::DoNotOptimize(poll_key());
    }
    end_program();
}

void read_clock_while_drawing() {
    for (auto _ : *measured) {
        note_drawing(false);
        benchmark::DoNotOptimize(tick_byte());
    }
    end_program();
}

void run_launched(benchmark::State& state, void (*entry)()) {
    measured = &state;
    bool virtual_clock = state.range(0) != 0;
    std::vector<std::string> args{"bench", "--display=none",
                                  virtual_clock ? "--clock=virtual" : "--clock=real"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ProgramInfo info{"bench", "", "", entry};
    int status = run_program(static_cast<int>(args.size()), argv.data(), info);
    if (status != 0) state.SkipWithError("the started program did not end normally");
    state.SetLabel(virtual_clock ? "--display=none --clock=virtual"
                                 : "--display=none --clock=real");
}

void bm_launched_poll_key(benchmark::State& state) { run_launched(state, poll_while_drawing); }
BENCHMARK(bm_launched_poll_key)->Arg(1)->Arg(0);

void bm_launched_tick_byte(benchmark::State& state) {
    run_launched(state, read_clock_while_drawing);
}
BENCHMARK(bm_launched_tick_byte)->Arg(1);

}  // namespace
