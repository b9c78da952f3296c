// The core's side of the host: the service points where the host shows the machine and feeds it,
// the waits for input, and the rules for what a host reports (keys, the end, freezing, speed
// steps, screenshots).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock_state.h"
#include "platform/host.h"
#include "platform/program.h"
#include "platform/quick_service_point.h"
#include "platform/run_settings.h"

// What a run writes of its screen besides the end's files, supplied by the capture library:
// screenshots as PNG, the frames of --record and recordings started and stopped by a host key.
// Without it none is written.
struct ScreenCapture {
    bool (*write_picture)(const std::string& path) = nullptr;
    void (*record_frame)(int64_t tick) = nullptr;
    bool (*start_recording)(const std::string& path, int64_t tick) = nullptr;
    bool (*stop_recording)(int64_t tick) = nullptr;
    // The errno value of the last of these that failed, for the report that names the file.
    int (*last_error)() = nullptr;
};

// Hands the machine to a host for this run (none: the headless host); screenshots go into
// screenshot_folder, named after the program. Until a host is started, and after it is closed,
// the machine runs on the headless host.
void start_host(std::unique_ptr<Host> chosen, const char* program_name,
                std::string screenshot_folder);
void set_screen_capture(ScreenCapture capture);
// Gives back the screen and the terminal; the run goes on on the headless host. A host that
// drew over standard error has what the run said there of its screenshots and recordings said
// again, once it is closed.
void close_host();

// Service point: scripted keys that are due enter the buffer, the run-ticks limit is checked,
// the host's input is applied and the screen shown when a frame is due.
void service_point(Steady::time_point now);
// A service point at this moment, in full; the wall clock is read only when the real clock or
// the host needs it.
void full_service_point();
// A service point at this moment. With a host that delivers no keys and needs no wall clock (the
// headless host) on the virtual clock, all a service point does is due at a new tick (a scripted
// key, the run-ticks end, a recording frame) or on a signal, so within the tick of the last full
// one it is two compares.
inline void service_point() {
    if (virtual_tick_count() == service_detail::serviced_tick && !signal_pending()) return;
    full_service_point();
}
// Rebuilds in the machine the picture a run showed at tick (ticks since start), by running the
// program from its start on the virtual clock with the keys it had, each entering the buffer at
// its tick; everything else stays as it was. A step back while frozen calls it; without one
// (the default) a step back only says that the program cannot.
using ReplayHook = void (*)(int64_t tick, std::vector<ScriptedKey> keys);
void set_replay_hook(ReplayHook hook);
// For a replay: the run's host and what the core keeps of it set aside, the headless host in
// their place with nothing frozen, recorded or captured; and back.
void set_host_aside();
void put_host_back();

namespace service_detail {
// The tick of the last tick point.
inline int64_t tick_begun = -1;
}  // namespace service_detail

// A tick point: where the program's time moves on, a clock read about to answer tick or an idle
// key poll, tick being the ticks since start. The first of a tick comes before the program
// draws anything of that tick: a freeze that is due (F9, a step on) takes hold there.
void begin_tick(int64_t tick);
inline void tick_point(int64_t tick) {
    if (tick != service_detail::tick_begun) begin_tick(tick);
}

// Shows the screen now, whatever the frame interval and without counting in it (a mode switch).
void show_screen_now();
// Waits for input at most timeout_us microseconds, showing a changed screen when its frame is
// due; the input that came is applied.
void wait_for_input(int64_t timeout_us);
// The same until deadline.
void wait_for_input_until(Steady::time_point deadline);
// For a program that waits for a key with nothing else to do: waits for input until the core
// must act (a scripted key or the run-ticks limit is due, a frame to show), or a while at most.
void wait_for_input_while_idle();
bool host_delivers_keys();
void host_beep();
// Tells the host that the file at path was replaced.
void host_file_replaced(const std::string& path);

// What the host keys changed, as a host shows it (a window's title, the page's status line):
// "speed 2x, frozen at tick 40: F9 resumes, Right/Left step, recording: F10 stops" (with
// ", showing 38" after the tick while a step back shows an earlier one, and "Right steps" for a
// program that cannot step back); empty when none of them holds.
std::string host_status_text(double speed, bool frozen, bool recording);

// A screenshot's or a recording's file in folder: the program's name and the local time, a
// number when that name is taken, and extension (".png", ".gif").
std::string screenshot_path(const std::string& folder, const char* program, const char* extension);
