// Tick arithmetic of the PC's timer: the tick rate, the day's length in ticks, the times of day
// and hundredths the tick count stands for, and when a target on the wrapping tick byte counts as
// passed. Pure values, no state.
#pragma once

#include <cstdint>

// The timer chip counts its input clock down from 65536 for each tick of the BIOS counter.
inline constexpr int64_t pit_input_hz = 1193182;
inline constexpr int64_t pit_count_per_tick = 65536;
// The tick rate, about 18.2 ticks a second.
inline constexpr double pit_tick_rate_hz =
    static_cast<double>(pit_input_hz) / static_cast<double>(pit_count_per_tick);
// Seconds from one midnight to the next.
inline constexpr int64_t seconds_per_day = 24 * 60 * 60;
// The timer input as the BIOS counts its day: the nominal 1193180 Hz, where pit_input_hz rounds
// the chip's 1193181.67 Hz to the nearest hertz.
inline constexpr int64_t bios_day_input_hz = 1193180;
// The BIOS counter wraps to 0 at midnight after this many ticks, the whole ticks of a day at the
// BIOS's own rate: 0x1800B0 at 65536 counts a tick. That is about 0.15 s short of a day at
// pit_tick_rate_hz: by the time of day the ticks stand for, the counter wraps at 23:59:59.85.
inline constexpr int64_t ticks_per_day = seconds_per_day * bios_day_input_hz / pit_count_per_tick;
// The virtual clock and the spin rule count time in sixteenths of a tick.
inline constexpr int sixteenths_per_tick = 16;

// Ticks, with the fraction, in a time of seconds.
constexpr double ticks_in(double seconds) { return seconds * pit_tick_rate_hz; }
// Whole ticks in a time of seconds, rounded down.
constexpr int64_t whole_ticks_in(double seconds) { return static_cast<int64_t>(ticks_in(seconds)); }
// Hundredths of a second that ticks whole ticks make, rounded down, as DOS derives its time of
// day from the tick count.
constexpr int64_t hundredths_from_ticks(int64_t ticks) {
    return ticks * pit_count_per_tick * 100 / pit_input_hz;
}

// The counter must wrap within a fraction of a second before midnight at the tick rate the clock
// runs at: a new pit_input_hz needs a bios_day_input_hz beside it, or every time of day near
// midnight goes wrong.
static_assert(static_cast<double>(ticks_per_day) <= ticks_in(seconds_per_day) &&
                  ticks_in(seconds_per_day) - static_cast<double>(ticks_per_day) < ticks_in(0.2),
              "ticks_per_day must be a day at the tick rate");

// Whether tick byte `tick` has reached `target` (both 0..255): it is on the target, has passed
// it by fewer than `window` ticks, or lies more than `window` ticks below it, the counter
// having wrapped past 255 and beyond the target since. Any other tick leaves the target
// pending: a tick `window` or more above it is taken to lie before the target's next turn.
// Each program sets its own targets and so chooses its own window.
constexpr bool tick_target_passed(int tick, int target, int window) {
    int d = tick - target;
    return d == 0 || (d > 0 && d < window) || d < -window;
}
