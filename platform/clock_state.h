// The clock's state: the start, the virtual or real timeline, its pause and speed, and the
// bookkeeping of the spin rule. Nothing here shows, waits or delivers keys: the service point
// and the reads a program makes (clock.h) sit above it.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/ticks.h"

// Which clock runs, and the virtual clock's whole ticks since midnight, kept as it moves, so that
// a service point can tell with a load whether a tick has passed (on the real clock it stays at
// the start's). Kept inline: a clock read and a key poll look at them every time.
namespace clock_detail {
inline bool is_virtual = false;
inline int64_t virtual_whole_ticks = 0;
}  // namespace clock_detail
inline bool clock_is_virtual() { return clock_detail::is_virtual; }
inline int64_t virtual_tick_count() { return clock_detail::virtual_whole_ticks; }

void start_clock(bool virtual_clock, double start_seconds, double speed);
// For a replay: the clock as it stands set aside, and in its place the virtual clock from the
// same start, to the fraction of a tick; and back, on from where it was set aside.
void set_clock_aside();
void put_clock_back();
// Whole ticks since start at moment now.
int64_t ticks_since_start(std::chrono::steady_clock::time_point now);
// Whole ticks since start; only the real clock reads the wall clock for it.
int64_t ticks_since_start();
// The BIOS tick counter at moment now: whole ticks since midnight, wrapped at midnight.
int64_t tick_counter(std::chrono::steady_clock::time_point now);
// The virtual clock moves on by a sixteenth of a tick; the real clock does nothing.
void advance_idle_time();
// The virtual clock moves on by whole ticks at once, as the reads of that many ticks would but
// without their service points: how a check reaches a run's far ticks without reading them all.
void skip_virtual_ticks(int64_t ticks);
// Notes a real-clock read that found tick; true when the program spins: the second read in a
// row that finds the same tick with nothing drawn, or more reads in one tick than the machine
// makes.
bool note_clock_read(int64_t tick);

// The moment on the wall clock just after the real clock reaches tick (ticks since start), taken
// from the clock's start and rate alone: a wait for it ends on that tick however late it began.
// A day from now when the clock is paused; any moment when it is virtual.
std::chrono::steady_clock::time_point moment_of_tick(int64_t tick);
// Microseconds until the real clock next passes a sixteenth of a tick, the time the virtual
// clock gives an idle key poll.
int64_t microseconds_to_next_sixteenth();
// Microseconds until the real clock reaches tick (ticks since start); 0 when it has, and a day
// at most (a paused clock).
int64_t microseconds_to_tick(int64_t tick);

// The real clock held where it is (a frozen machine) or let go on from there: no tick is lost
// or gained across the pause.
void set_clock_paused(bool paused);
// The real clock runs on at most to the start of tick (ticks since start), where a freeze that
// is due takes hold: however late the program comes to its next read, a stall of the machine
// included, it finds that tick, and the frozen picture is the virtual clock's at that tick.
// let_real_clock_go lets it run on from where it stands. The virtual clock moves only by the
// program's reads and needs neither.
void stop_real_clock_at(int64_t tick);
void let_real_clock_go();
// The real clock's rate as a multiple of the PC's, changed from this moment on without a jump.
void set_clock_speed(double speed);
double clock_speed();
// The speeds the real clock can run at, as --speed gives them and the host's keys step them.
inline constexpr double slowest_speed = 0.1;
inline constexpr double fastest_speed = 100;
// The speed after a step slower or faster along the speeds the host keys go by: powers of two
// from 0.125 to 64, and the ends, so that every way up or down passes 1. A speed between two
// of them (from --speed) steps to the nearer one on the side it goes.
double stepped_speed(double speed, bool faster);
