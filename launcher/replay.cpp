#include "launcher/replay.h"

#include <utility>
#include <vector>

#include "platform/clock_state.h"
#include "platform/reset.h"
#include "platform/run_settings.h"
#include "platform/service_point.h"

namespace {

const ProgramInfo* replayed_program = nullptr;

// The run's settings, but on the virtual clock, with the keys the program had, to the end at
// tick.
RunSettings replay_settings(const RunSettings& run, int64_t tick, std::vector<ScriptedKey> keys) {
    RunSettings replay = run;
    replay.virtual_clock = true;
    replay.speed = 1;
    replay.keys = std::move(keys);
    replay.run_ticks = tick;
    return replay;
}

// Everything the run keeps but its machine is set aside while the replay runs, and put back
// after; the machine is left as the replay leaves it, at the start of tick. The replay's clock
// starts where the run's did, so it keeps the run's timeline, and its pictures are the run's.
void replay_to(int64_t tick, std::vector<ScriptedKey> keys) {
    RunSettings run = run_settings();
    set_run_settings(replay_settings(run, tick, std::move(keys)));
    set_host_aside();
    set_clock_aside();
    replayed_program->set_state_aside();
    reset_machine();
    try {
        replayed_program->entry();
    } catch (const ProgramEnd&) {
        // The end at tick, or the program's own before it: either way its last picture.
    }
    replayed_program->put_state_back();
    put_clock_back();
    put_host_back();
    set_run_settings(std::move(run));
}

}  // namespace

void allow_replays(const ProgramInfo& info) {
    if (!info.set_state_aside || !info.put_state_back) return;
    replayed_program = &info;
    set_replay_hook(replay_to);
}
