// The whole host option parser on arbitrary command lines: the bytes split at NUL into the
// arguments, the first of them the value of XSCREENSAVER_WINDOW (empty for unset). An accepted
// command line is within every option's bounds; a refused one says why. An accepted one then
// starts the clock as the launcher does, and the clock is taken to the ticks its options name
// (each scripted key's, the run's end): on the virtual clock by skipping there, each key comes
// at its tick and the run ends at its last; on the real clock the waits for those ticks are
// worked out at every speed the run can take, and end where they should, without being waited.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/host_options.h"
#include "launcher/parse_options.h"
#include "launcher/settle_saver.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/service_point.h"

namespace {

std::vector<std::string> split_at_nul(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    return parts;
}

void check_accepted(const HostOptions& options) {
    if (options.scale < 0 || options.scale > 16) abort();  // 0: the host chooses
    if (!(options.speed >= 0.1 && options.speed <= 100)) abort();
    if (options.start_seconds && (*options.start_seconds < 0 || *options.start_seconds >= 86400))
        abort();
    if (options.run_ticks && *options.run_ticks < 0) abort();
    for (size_t i = 1; i < options.keys.size(); ++i)
        if (options.keys[i].tick < options.keys[i - 1].tick) abort();
    for (const std::string& part : options.tail)
        if (part == "-root" || part == "-window-id") abort();  // taken wherever they stand
    if (options.saver_target == SaverTarget::window && options.window_id == 0) abort();
    if (options.saver_target != SaverTarget::none && options.display != "window") abort();
    if (options.saver_target != SaverTarget::none && !options.saver) abort();
}

// The ticks since start at which something is due: each scripted key's and the end's, in order.
std::vector<int64_t> due_ticks(const RunSettings& run) {
    std::vector<int64_t> ticks;
    for (const ScriptedKey& key : run.keys) ticks.push_back(key.tick);
    if (run.run_ticks) ticks.push_back(*run.run_ticks);
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    return ticks;
}

// Skips the virtual clock to tick (ticks since start) and runs a service point there: the keys of
// that tick and earlier are in, and the run ends there exactly when it has reached its end.
void serve_virtual_tick(const RunSettings& run, int64_t tick) {
    skip_virtual_ticks(tick - ticks_since_start());
    if (ticks_since_start() != tick) abort();
    bool ended = false;
    try {
        full_service_point();
    } catch (const ProgramEnd&) {
        ended = true;
    }
    if (ended != (run.run_ticks && tick >= *run.run_ticks)) abort();
    auto due = std::count_if(run.keys.begin(), run.keys.end(),
                             [tick](const ScriptedKey& key) { return key.tick <= tick; });
    // The keys after the first F9 wait for the freeze it asks for, which takes hold at a clock
    // read, and a service point alone reaches none.
    auto freeze = std::find_if(run.keys.begin(), run.keys.end(), [](const ScriptedKey& key) {
        return key.kind == HostEventKind::freeze;
    });
    if (freeze != run.keys.end()) due = std::min(due, freeze - run.keys.begin() + 1);
    if (static_cast<int64_t>(machine.next_scripted_key) != due) abort();
}

void drive_virtual_clock(const RunSettings& run) {
    int64_t start_tick = tick_counter({});
    if (start_tick != whole_ticks_in(run.start_seconds)) abort();
    for (int64_t tick : due_ticks(run)) {
        if (tick - 1 > ticks_since_start()) serve_virtual_tick(run, tick - 1);
        serve_virtual_tick(run, tick);
        int64_t counter = tick_counter({});
        if (counter != (start_tick + tick) % ticks_per_day) abort();
        if (hundredths_from_ticks(counter) >= int64_t{86400} * 100) abort();
    }
}

// The wait for each due tick is at most a day, and one that ends sooner ends on or past its tick.
void check_real_waits(const RunSettings& run) {
    constexpr int64_t a_day_us = int64_t{86400} * 1000000;
    for (double speed : {run.speed, slowest_speed, fastest_speed}) {
        set_clock_speed(speed);
        for (int64_t tick : due_ticks(run)) {
            int64_t wait_us = microseconds_to_tick(tick);
            if (wait_us < 0 || wait_us > a_day_us) abort();
            auto after_wait = Steady::now() + std::chrono::microseconds(wait_us);
            if (wait_us < a_day_us && ticks_since_start(after_wait) < tick) abort();
        }
    }
}

void run_clock(const HostOptions& options) {
    reset_machine();
    set_run_settings(run_settings_from(options, ""));
    const RunSettings& run = run_settings();
    start_clock(run.virtual_clock, run.start_seconds, run.speed);
    if (run.virtual_clock)
        drive_virtual_clock(run);
    else
        check_real_waits(run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts = split_at_nul(data, size);
    std::string daemon_window = parts[0];
    parts[0] = "tavik";
    std::vector<char*> argv;
    for (std::string& part : parts) argv.push_back(part.data());
    argv.push_back(nullptr);
    HostOptions options;
    std::string error = parse_host_options(static_cast<int>(parts.size()), argv.data(), options);
    if (error.empty())
        error =
            settle_saver_window(options, daemon_window.empty() ? nullptr : daemon_window.c_str());
    if (!error.empty()) return 0;
    check_accepted(options);
    run_clock(options);
    return 0;
}
