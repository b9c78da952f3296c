#include "platform/clock_state.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/machine.h"
#include "platform/pacing_constants.h"
#include "platform/quick_service_point.h"

namespace {

using WallClock = std::chrono::steady_clock;

struct ClockState {
    bool is_virtual = false;          // clock_detail::is_virtual, while the state is set aside
    double start_ticks = 0;           // ticks since midnight at start, with the fraction
    int64_t sixteenths = 0;           // virtual time since start, in sixteenths of a tick
    int64_t start_whole = 0;          // whole ticks since midnight at start
    double start_fraction = 0;        // start_ticks - start_whole
    double banked_ticks = 0;          // real ticks counted before `started`, at earlier rates
    WallClock::time_point started{};  // read at the start of the real clock only
    double speed = 1;
    bool paused = false;
    double stop_elapsed = -1;  // the real ticks since start it runs on to at most; -1: none
    int64_t last_read_tick = -1;
    uint64_t last_read_writes = 0;
    int idle_reads = 0;     // reads in a row that found the last tick with nothing drawn
    int reads_in_tick = 0;  // reads that found the last tick
};

ClockState clock_state;
ClockState clock_state_aside;  // the run's, while a replay runs on a clock of its own

// A moment taken before the clock was last rebased counts as that moment, so the count never
// goes back.
double real_elapsed_ticks(WallClock::time_point now) {
    if (clock_state.paused) return clock_state.banked_ticks;
    std::chrono::duration<double> elapsed =
        std::max(now, clock_state.started) - clock_state.started;
    double ticks =
        clock_state.banked_ticks + elapsed.count() * clock_state.speed * pit_tick_rate_hz;
    return clock_state.stop_elapsed < 0 ? ticks : std::min(ticks, clock_state.stop_elapsed);
}

// Banks the ticks so far, so that a pause or a new rate counts on from here.
void rebase_real_clock() {
    WallClock::time_point now = WallClock::now();
    clock_state.banked_ticks = real_elapsed_ticks(now);
    clock_state.started = now;
}

// The real clock's ticks since midnight with the fraction, before the midnight wrap.
double exact_real_ticks(WallClock::time_point now) {
    return clock_state.start_ticks + real_elapsed_ticks(now);
}

// The virtual clock's whole ticks since midnight, before the midnight wrap. The whole ticks of
// the sixteenths are added as integers and only the fractions as reals, so the count stays exact
// however far the clock has run.
int64_t whole_virtual_ticks() {
    int64_t sixteenths = clock_state.sixteenths;
    double fractions = clock_state.start_fraction +
                       static_cast<double>(sixteenths % sixteenths_per_tick) / sixteenths_per_tick;
    return clock_state.start_whole + sixteenths / sixteenths_per_tick + (fractions >= 1 ? 1 : 0);
}

// Whole ticks since midnight, before the midnight wrap. The virtual count is kept as it moves,
// so a read of it is a load.
int64_t whole_ticks(WallClock::time_point now) {
    if (clock_is_virtual()) return virtual_tick_count();
    return static_cast<int64_t>(std::floor(exact_real_ticks(now)));
}

// The moment a count is taken at: the virtual clock never reads the wall clock, which costs more
// than the rest of a key poll.
WallClock::time_point clock_moment() {
    return clock_is_virtual() ? WallClock::time_point{} : WallClock::now();
}

// Seconds since local midnight now, with the fraction: where the real clock starts.
double local_time_of_day() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto fraction = now - std::chrono::system_clock::from_time_t(seconds);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           std::chrono::duration<double>(fraction).count();
}

}  // namespace

void start_clock(bool virtual_clock, double start_seconds, double speed) {
    clock_state = ClockState{};
    clock_detail::is_virtual = virtual_clock;
    clock_state.speed = speed;
    if (!virtual_clock) {
        start_seconds = local_time_of_day();
        clock_state.started = WallClock::now();
    }
    clock_state.start_ticks = ticks_in(start_seconds);
    // The real clock starts its count on a tick's boundary, as the virtual clock does from a
    // whole tick: the first tick lasts a whole tick, and the run keeps the virtual clock's
    // timeline from its start whatever fraction of a tick the time of day had. The count lags
    // the time of day by that fraction, less than 55 ms.
    if (!virtual_clock) clock_state.start_ticks = std::floor(clock_state.start_ticks);
    clock_state.start_whole = static_cast<int64_t>(std::floor(clock_state.start_ticks));
    clock_state.start_fraction =
        clock_state.start_ticks - static_cast<double>(clock_state.start_whole);
    clock_detail::virtual_whole_ticks = clock_state.start_whole;
    renew_service_point();
}

// The virtual clock from a start in ticks since midnight.
void start_virtual_clock_at(double start_ticks) {
    clock_state = ClockState{};
    clock_detail::is_virtual = true;
    clock_state.start_ticks = start_ticks;
    clock_state.start_whole = static_cast<int64_t>(std::floor(start_ticks));
    clock_state.start_fraction = start_ticks - static_cast<double>(clock_state.start_whole);
    clock_detail::virtual_whole_ticks = clock_state.start_whole;
    renew_service_point();
}

void set_clock_aside() {
    clock_state.is_virtual = clock_detail::is_virtual;
    clock_state_aside = clock_state;
    start_virtual_clock_at(clock_state_aside.start_ticks);
}

void put_clock_back() {
    clock_state = clock_state_aside;
    clock_detail::is_virtual = clock_state.is_virtual;
    clock_detail::virtual_whole_ticks =
        clock_state.is_virtual ? whole_virtual_ticks() : clock_state.start_whole;
    renew_service_point();
}

int64_t ticks_since_start(WallClock::time_point now) {
    return whole_ticks(now) - clock_state.start_whole;
}

int64_t ticks_since_start() { return ticks_since_start(clock_moment()); }

int64_t tick_counter(WallClock::time_point now) { return whole_ticks(now) % ticks_per_day; }

void advance_idle_time() {
    if (!clock_is_virtual()) return;
    ++clock_state.sixteenths;
    clock_detail::virtual_whole_ticks = whole_virtual_ticks();
}

void skip_virtual_ticks(int64_t ticks) {
    clock_state.sixteenths += ticks * sixteenths_per_tick;
    clock_detail::virtual_whole_ticks = whole_virtual_ticks();
}

bool note_clock_read(int64_t tick) {
    bool same_tick = tick == clock_state.last_read_tick;
    bool idle = same_tick && machine.draw_calls == clock_state.last_read_writes;
    clock_state.idle_reads = idle ? clock_state.idle_reads + 1 : 0;
    clock_state.reads_in_tick = same_tick ? clock_state.reads_in_tick + 1 : 1;
    clock_state.last_read_tick = tick;
    clock_state.last_read_writes = machine.draw_calls;
    return clock_state.idle_reads >= idle_reads_before_sleep ||
           clock_state.reads_in_tick > reads_per_tick;
}

WallClock::time_point moment_of_tick(int64_t tick) {
    if (clock_state.paused) return WallClock::now() + std::chrono::hours(24);
    double boundary = static_cast<double>(clock_state.start_whole + tick);
    double ticks_after_start = boundary - clock_state.start_ticks - clock_state.banked_ticks;
    // A tick far beyond any run (the last of 2^40 at a tenth of the speed) is held to about 30
    // years, which the wall clock's nanoseconds can still count.
    constexpr double farthest_seconds = 1e9;
    std::chrono::duration<double> after_start(
        std::min(ticks_after_start / (pit_tick_rate_hz * clock_state.speed), farthest_seconds));
    // Rounded up and a microsecond on, so that the count taken at the moment is the tick's.
    return clock_state.started + std::chrono::ceil<WallClock::duration>(after_start) +
           std::chrono::microseconds(1);
}

int64_t microseconds_to_tick(int64_t tick) {
    if (clock_is_virtual()) return 0;
    constexpr int64_t a_day_us = int64_t{86400} * 1000000;
    auto to_tick = moment_of_tick(tick) - WallClock::now();
    if (to_tick <= WallClock::duration::zero()) return 0;
    return std::min(std::chrono::ceil<std::chrono::microseconds>(to_tick).count(), a_day_us);
}

int64_t microseconds_to_next_sixteenth() {
    if (clock_is_virtual() || clock_state.paused) return 0;
    double sixteenths = exact_real_ticks(WallClock::now()) * sixteenths_per_tick;
    double to_next = (std::floor(sixteenths) + 1 - sixteenths) / sixteenths_per_tick;
    return static_cast<int64_t>(to_next / (pit_tick_rate_hz * clock_state.speed) * 1e6) + 1;
}

void set_clock_paused(bool paused) {
    rebase_real_clock();
    clock_state.paused = paused;
}

void stop_real_clock_at(int64_t tick) {
    clock_state.stop_elapsed =
        static_cast<double>(clock_state.start_whole + tick) - clock_state.start_ticks;
}

void let_real_clock_go() {
    rebase_real_clock();
    clock_state.stop_elapsed = -1;
}

void set_clock_speed(double speed) {
    rebase_real_clock();
    clock_state.speed = speed;
}

double clock_speed() { return clock_state.speed; }

namespace {

constexpr double speed_steps[] = {slowest_speed, 0.125, 0.25, 0.5, 1, 2, 4, 8, 16, 32, 64,
                                  fastest_speed};

}  // namespace

double stepped_speed(double speed, bool faster) {
    if (faster) {
        const double* next =
            std::upper_bound(std::begin(speed_steps), std::end(speed_steps), speed);
        return next == std::end(speed_steps) ? fastest_speed : *next;
    }
    const double* next = std::lower_bound(std::begin(speed_steps), std::end(speed_steps), speed);
    return next == std::begin(speed_steps) ? slowest_speed : *(next - 1);
}
