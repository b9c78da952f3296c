#include "platform/service_point.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/changes.h"
#include "platform/headless_host.h"
#include "platform/key_buffer.h"
#include "platform/machine.h"
#include "platform/pacing_constants.h"
#include "platform/program.h"
#include "platform/run_settings.h"
#include "platform/utf8.h"

namespace {

// The host the machine is shown on, and what the core keeps of it between service points.
struct HostState {
    std::unique_ptr<Host> host = make_headless_host();
    // The host delivers no keys and needs no wall clock: on the virtual clock a service point
    // within the tick of the last full one is skipped.
    bool quiet = true;
    bool every_tick = false;  // the host shows each tick of the virtual clock once
    int64_t shown_tick = -1;  // the tick shown last, for such a host
    const char* program_name = "";
    std::string screenshot_folder;
    ScreenCapture capture;
    uint64_t shown_writes = 0;
    bool redraw = true;  // the host must show the screen again, changed or not
    // A freeze takes hold at the first tick point of a tick, before anything of the tick is
    // drawn, so that the frozen picture is the one a run on the virtual clock shows at that tick.
    bool freeze_due = false;
    int64_t tick_begun = -1;  // service_detail::tick_begun, while the state is set aside
    bool frozen = false;
    int64_t frozen_tick = 0;
    // While frozen, a step back shows the picture of an earlier tick, rebuilt by a replay of the
    // run, and the run's own machine waits aside until the steps come back to it.
    std::unique_ptr<Machine> run_machine;
    int64_t stepped_tick = 0;  // the tick whose picture shows while frozen
    // The keys that reached the program, with the ticks they came at: what a replay feeds it.
    std::vector<ScriptedKey> delivered_keys;
    std::string recording;  // the file a recording started by the host key goes to, if any
    // What report_file said of the run's files, as it said it, for the end.
    std::vector<std::string> file_reports;
    Steady::time_point last_show{};
    Steady::time_point last_pump{};
    std::vector<HostEvent> events;
};

HostState host_state;
HostState host_state_aside;  // the run's, while a replay runs on a host of its own
ReplayHook replay_hook = nullptr;

bool picture_pending() {
    return machine.screen_writes != host_state.shown_writes || host_state.redraw;
}

void show(Steady::time_point now) {
    host_state.host->show();
    host_state.shown_writes = machine.screen_writes;
    host_state.redraw = false;
    host_state.last_show = now;
}

// A host shown once a tick, on the virtual clock: the tick decides, not the frame interval.
bool shown_by_ticks() { return host_state.every_tick && clock_is_virtual(); }

void show_if_due(Steady::time_point now = Steady::now()) {
    if (shown_by_ticks() || !picture_pending()) return;
    if (now - host_state.last_show >= host_state.host->frame_interval()) show(now);
}

// The host shows the speed, whether the machine is frozen and whether a recording runs.
void show_host_status() {
    host_state.host->show_status(clock_speed(), host_state.frozen, !host_state.recording.empty());
}

// A frozen machine's picture is shown before the status that names it, so that what the
// title or status line says is already on the screen.
void show_frozen_picture() {
    if (picture_pending()) show_screen_now();
    show_host_status();
}

void change_speed(double speed) {
    if (clock_is_virtual()) return;  // virtual time follows the program, not a rate
    set_clock_speed(speed);
    show_host_status();
}

// Says on standard error what became of a screenshot or a recording file, and why it failed.
// The path comes from the user's settings, so its control characters are shown escaped. What
// became of a file is kept for the end too; a recording that started is not, its end says.
void report_file(bool done, const char* done_text, const char* failed_text, const std::string& path,
                 bool kept = true) {
    std::string line = std::string(host_state.program_name) + ": " +
                       (done ? done_text : failed_text) + " " + printable_text(path);
    int error = done || !host_state.capture.last_error ? 0 : host_state.capture.last_error();
    if (error != 0) line += std::string(": ") + std::strerror(error);
    line += '\n';
    std::fputs(line.c_str(), stderr);
    if (kept || !done) host_state.file_reports.push_back(std::move(line));
}

// The last part of a path, as a notice names the file.
std::string file_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void save_screenshot() {
    std::string path =
        screenshot_path(host_state.screenshot_folder, host_state.program_name, ".png");
    bool written = host_state.capture.write_picture && host_state.capture.write_picture(path);
    report_file(written, "screenshot", "cannot write", path);
    if (written) host_state.host->show_notice("screenshot " + file_name_of(path));
}

// Starts a recording beside the screenshots, or completes the one that runs. Only one
// recording runs at a time: with --record the key records nothing.
void toggle_recording() {
    int64_t tick = ticks_since_start();
    if (host_state.recording.empty()) {
        std::string path =
            screenshot_path(host_state.screenshot_folder, host_state.program_name, ".gif");
        bool started =
            host_state.capture.start_recording && host_state.capture.start_recording(path, tick);
        report_file(started, "recording", "cannot record", path, false);
        if (started) host_state.recording = path;
    } else {
        bool written = host_state.capture.stop_recording(tick);
        report_file(written, "recorded", "cannot write", host_state.recording);
        if (written) host_state.host->show_notice("recorded " + file_name_of(host_state.recording));
        host_state.recording.clear();
    }
    show_host_status();
}

void apply(const HostEvent& event);

// Hands a key to the program and notes it for a replay; a frozen machine takes none.
void deliver_key(PcKey key) {
    if (host_state.frozen) return;
    push_key(key.ascii, key.scan);
    host_state.delivered_keys.push_back({ticks_since_start(), key.ascii, key.scan});
}

// The scripted keys due by tick, each applied as the host's own would be. A freeze that must
// wait for the next tick holds the rest back until it takes hold.
void deliver_scripted_keys(int64_t tick) {
    const std::vector<ScriptedKey>& keys = run_settings().keys;
    while (machine.next_scripted_key < keys.size() &&
           keys[machine.next_scripted_key].tick <= tick && !host_state.freeze_due) {
        const ScriptedKey& key = keys[machine.next_scripted_key++];
        apply({key.kind, {key.ascii, key.scan}});
    }
}

bool scripted_key_due(int64_t tick) {
    const std::vector<ScriptedKey>& keys = run_settings().keys;
    return machine.next_scripted_key < keys.size() && keys[machine.next_scripted_key].tick <= tick;
}

// The machine shows a picture other than the one drawn last: everything is shown anew.
void show_all_anew() {
    mark_mode_switch();
    host_state.redraw = true;
}

// Back to the run's own picture from one a step back showed; the place in the script is kept.
void show_run_machine() {
    if (!host_state.run_machine) return;
    size_t script_at = machine.next_scripted_key;
    machine = *host_state.run_machine;
    machine.next_scripted_key = script_at;
    host_state.run_machine.reset();
    host_state.stepped_tick = host_state.frozen_tick;
    show_all_anew();
}

// Shows the picture of an earlier tick, rebuilt by a replay from the start of the run with the
// keys it had; the run's own machine waits aside.
void show_replayed_tick(int64_t tick) {
    if (!host_state.run_machine) host_state.run_machine = std::make_unique<Machine>(machine);
    size_t script_at = machine.next_scripted_key;
    replay_hook(tick, host_state.delivered_keys);
    machine.next_scripted_key = script_at;
    host_state.stepped_tick = tick;
    show_all_anew();
}

void freeze_at(int64_t tick) {
    host_state.freeze_due = false;
    host_state.frozen = true;
    host_state.frozen_tick = tick;
    host_state.stepped_tick = tick;
    set_clock_paused(true);
    let_real_clock_go();
    show_frozen_picture();
}

// A freeze is due at the start of the next tick; the real clock goes no further than that.
void freeze_at_next_tick(int64_t tick) {
    host_state.freeze_due = true;
    stop_real_clock_at(tick + 1);
}

void resume() {
    show_run_machine();
    host_state.frozen = false;
    set_clock_paused(false);
    show_host_status();
}

// F9: a running machine freezes at the start of the next tick; a frozen one goes on from the
// tick it was frozen at.
void toggle_freeze() {
    if (host_state.frozen) {
        resume();
    } else if (host_state.freeze_due) {
        host_state.freeze_due = false;
        let_real_clock_go();
    } else {
        freeze_at_next_tick(ticks_since_start());
    }
}

// A step on shows the next tick: from a replayed picture the next one, up to the run's own,
// and from there the run goes on to its next tick and freezes again.
void step_on() {
    if (host_state.stepped_tick + 1 < host_state.frozen_tick) {
        show_replayed_tick(host_state.stepped_tick + 1);
        show_frozen_picture();
    } else if (host_state.run_machine) {
        show_run_machine();
        show_frozen_picture();
    } else {
        host_state.frozen = false;
        set_clock_paused(false);
        freeze_at_next_tick(host_state.frozen_tick);
    }
}

void step_back() {
    if (host_state.stepped_tick == 0) return;
    if (!replay_hook) {
        host_state.host->show_notice(std::string(host_state.program_name) + " cannot step back");
        return;
    }
    show_replayed_tick(host_state.stepped_tick - 1);
    show_frozen_picture();
}

// While frozen, the arrows step the run instead of reaching the program.
void apply_key(PcKey key) {
    if (host_state.frozen && key == pc_key::right)
        step_on();
    else if (host_state.frozen && key == pc_key::left)
        step_back();
    else
        deliver_key(key);
}

void apply(const HostEvent& event) {
    switch (event.kind) {
        case HostEventKind::key:
            apply_key(event.key);
            break;
        case HostEventKind::quit:
            // A screen saver's SIGTERM usually comes with its window's end: the signal wins.
            end_on_signal();
            switch_off(0);
        case HostEventKind::interrupt:
            switch_off(128 + SIGINT);
        case HostEventKind::freeze:
            toggle_freeze();
            break;
        case HostEventKind::slower:
            change_speed(stepped_speed(clock_speed(), false));
            break;
        case HostEventKind::faster:
            change_speed(stepped_speed(clock_speed(), true));
            break;
        case HostEventKind::normal_speed:
            change_speed(1);
            break;
        case HostEventKind::screenshot:
            save_screenshot();
            break;
        case HostEventKind::record:
            toggle_recording();
            break;
        case HostEventKind::redraw:
            host_state.redraw = true;
            break;
    }
}

// The host's events in the order they came. Those after a freeze that waits for the next tick
// wait with it, to be applied while it holds: the keys typed after F9 or a step are the frozen
// machine's.
void apply_events() {
    std::vector<HostEvent> events;
    std::swap(events, host_state.events);
    auto next = events.begin();
    while (next != events.end() && !host_state.freeze_due) apply(*next++);
    host_state.events.insert(host_state.events.begin(), next, events.end());
}

// A frozen machine waits here, at the tick point that began the tick, with its clock held:
// only the host's keys and the scripted keys due work, and the end of the host or a signal
// still ends the program. A host no key comes from ends the run once no scripted key is due:
// nothing could make it go on.
void hold_frozen(int64_t tick) {
    freeze_at(tick);
    while (host_state.frozen) {
        end_on_signal();
        if (scripted_key_due(tick)) {
            deliver_scripted_keys(tick);
            continue;
        }
        if (!host_state.events.empty()) {
            apply_events();
            continue;
        }
        if (!host_state.host->delivers_keys()) switch_off();
        show_if_due();
        if (host_state.host->wait_input(Steady::now() + frozen_poll, host_state.events))
            apply_events();
    }
}

void pump_input(Steady::time_point now) {
    if (now - host_state.last_pump < pump_interval) return;
    host_state.last_pump = now;
    host_state.host->wait_input(now, host_state.events);
    apply_events();
}

void use_host(std::unique_ptr<Host> host) {
    host_state.host = host ? std::move(host) : make_headless_host();
    host_state.quiet = !host_state.host->delivers_keys() && !host_state.host->needs_wall_clock();
    host_state.every_tick = host_state.host->shows_every_virtual_tick();
    renew_service_point();
}

}  // namespace

void start_host(std::unique_ptr<Host> chosen, const char* program_name,
                std::string screenshot_folder) {
    ScreenCapture capture = host_state.capture;
    host_state = HostState{};
    use_host(std::move(chosen));
    host_state.program_name = program_name;
    host_state.screenshot_folder = std::move(screenshot_folder);
    host_state.capture = capture;
    service_detail::tick_begun = -1;
    renew_service_point();
}

void set_screen_capture(ScreenCapture capture) {
    host_state.capture = capture;
    renew_service_point();
}

void close_host() {
    bool drew_over_reports = host_state.host->draws_over_messages();
    host_state.host->close();
    if (drew_over_reports)
        for (const std::string& line : host_state.file_reports) std::fputs(line.c_str(), stderr);
    use_host(nullptr);
}

void service_point(Steady::time_point now) {
    end_on_signal();
    int64_t ticks = ticks_since_start(now);
    if (host_state.capture.record_frame) host_state.capture.record_frame(ticks);
    if (shown_by_ticks() && ticks != host_state.shown_tick) {
        host_state.shown_tick = ticks;
        show(now);
    }
    deliver_scripted_keys(ticks);
    const RunSettings& options = run_settings();
    if (options.run_ticks && ticks >= *options.run_ticks) switch_off();
    pump_input(now);
    show_if_due(now);
    if (host_state.quiet && clock_is_virtual())
        service_detail::serviced_tick = virtual_tick_count();
}

namespace {

// The moment a service point or a show is at: the wall clock is read only when the real clock or
// the host needs it, so a headless run on the virtual clock never reads it.
Steady::time_point service_moment() {
    bool wall_clock = host_state.host->needs_wall_clock() || !clock_is_virtual();
    return wall_clock ? Steady::now() : Steady::time_point{};
}

}  // namespace

void full_service_point() { service_point(service_moment()); }

// Out of the frame pacing: the new screen's first picture, drawn right after the switch, does
// not wait a frame interval behind the cleared screen (a window's first picture among them).
void show_screen_now() {
    if (shown_by_ticks()) return;
    Steady::time_point paced_show = host_state.last_show;
    show(service_moment());
    host_state.last_show = paced_show;
}

void wait_for_input(int64_t timeout_us) {
    wait_for_input_until(Steady::now() + std::chrono::microseconds(timeout_us));
}

void wait_for_input_until(Steady::time_point deadline) {
    for (;;) {
        show_if_due();
        auto now = Steady::now();
        auto until = deadline;
        if (picture_pending() && !shown_by_ticks())
            until = std::min(deadline, host_state.last_show + host_state.host->frame_interval());
        if (until <= now && until == deadline) return;
        if (host_state.host->wait_input(until, host_state.events)) {
            apply_events();
            return;
        }
    }
}

void wait_for_input_while_idle() {
    int64_t wait_us = idle_wait_us;
    const RunSettings& options = run_settings();
    if (machine.next_scripted_key < options.keys.size())
        wait_us =
            std::min(wait_us, microseconds_to_tick(options.keys[machine.next_scripted_key].tick));
    if (options.run_ticks) wait_us = std::min(wait_us, microseconds_to_tick(*options.run_ticks));
    if (host_state.freeze_due)
        wait_us = std::min(wait_us, microseconds_to_tick(ticks_since_start() + 1));
    wait_for_input(wait_us);
}

bool host_delivers_keys() { return host_state.host->delivers_keys(); }

void host_beep() { host_state.host->beep(); }

void host_file_replaced(const std::string& path) { host_state.host->file_replaced(path); }

namespace {

// The tick the machine is frozen at, and the earlier one a step back shows.
std::string frozen_text() {
    std::string text = "frozen at tick " + std::to_string(host_state.frozen_tick);
    if (host_state.stepped_tick != host_state.frozen_tick)
        text += ", showing " + std::to_string(host_state.stepped_tick);
    return text + (replay_hook ? ": F9 resumes, Right/Left step" : ": F9 resumes, Right steps");
}

}  // namespace

void begin_tick(int64_t tick) {
    service_detail::tick_begun = tick;
    if (host_state.freeze_due) hold_frozen(tick);
}

void set_replay_hook(ReplayHook hook) { replay_hook = hook; }

void set_host_aside() {
    host_state.tick_begun = service_detail::tick_begun;
    host_state_aside = std::move(host_state);
    host_state = HostState{};
    use_host(nullptr);
    service_detail::tick_begun = -1;
}

void put_host_back() {
    host_state = std::move(host_state_aside);
    service_detail::tick_begun = host_state.tick_begun;
    renew_service_point();
}

std::string host_status_text(double speed, bool frozen, bool recording) {
    std::string text;
    auto add = [&text](const std::string& note) { text += (text.empty() ? "" : ", ") + note; };
    if (speed != 1) {
        char speed_text[32];
        std::snprintf(speed_text, sizeof speed_text, "speed %gx", speed);
        add(speed_text);
    }
    if (frozen) add(frozen_text());
    if (recording) add("recording: F10 stops");
    return text;
}

std::string screenshot_path(const std::string& folder, const char* program, const char* extension) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path base =
        std::filesystem::path(folder) / (std::string(program) + "-" + stamp);
    std::string path = base.string() + extension;
    std::error_code ignored;
    for (int n = 2; std::filesystem::exists(path, ignored); ++n)
        path = base.string() + "-" + std::to_string(n) + extension;
    return path;
}
