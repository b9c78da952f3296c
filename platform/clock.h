// The BIOS tick counter and the time of day.
#pragma once

#include <chrono>
#include <cstdint>

inline constexpr double pit_tick_rate_hz = 1193182.0 / 65536.0;
inline constexpr int64_t ticks_per_day = 0x1800B0;

// Low byte of the tick counter, 0..255, about 18.2 ticks a second, wrapping.
int tick_byte();
// The values the tick byte takes before it wraps.
inline constexpr int tick_byte_values = 256;
// Seconds since midnight, to hundredths.
float clock_seconds();

// The virtual clock's whole ticks since midnight, kept as it moves, so that a service point can
// tell with a load whether a tick has passed (on the real clock it stays at the start's).
namespace clock_detail {
inline int64_t virtual_whole_ticks = 0;
}
inline int64_t virtual_tick_count() { return clock_detail::virtual_whole_ticks; }

// The clock's side of the service points, for the platform and its hosts.
void start_clock(bool virtual_clock, double start_seconds, double speed);
// Whole ticks since start at moment now.
int64_t ticks_since_start(std::chrono::steady_clock::time_point now);
// Whole ticks since start; only the real clock reads the wall clock for it.
int64_t ticks_since_start();
// The virtual clock moves on by 1/16 of a tick; the real clock does nothing.
void advance_idle_time();
bool clock_is_virtual();
// Microseconds until the real tick counter next changes.
int64_t microseconds_to_next_tick();
// Microseconds until the real clock next passes a sixteenth of a tick, the time the virtual
// clock gives an idle key poll.
int64_t microseconds_to_next_sixteenth();
// Microseconds until the real clock reaches tick (ticks since start); 0 when it has, and a day
// at most (a paused clock).
int64_t microseconds_to_tick(int64_t tick);
// The real clock held where it is (a frozen machine) or let go on from there: no tick is lost
// or gained across the pause.
void set_clock_paused(bool paused);
// The real clock's rate as a multiple of the PC's, changed from this moment on without a jump.
void set_clock_speed(double speed);
double clock_speed();
// The speeds the real clock can run at, as --speed gives them and the host's keys step them.
inline constexpr double slowest_speed = 0.1;
inline constexpr double fastest_speed = 100;
// The speed after a step slower (halved) or faster (doubled), kept within those.
double stepped_speed(double speed, bool faster);
