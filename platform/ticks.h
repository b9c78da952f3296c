// Tick arithmetic of the PC's timer: the tick rate, the day's length in ticks, and the times of
// day and hundredths the tick count stands for. Pure values, no state.
#pragma once

#include <cstdint>

// The timer chip counts its input clock down from 65536 for each tick of the BIOS counter.
inline constexpr int64_t pit_input_hz = 1193182;
inline constexpr int64_t pit_count_per_tick = 65536;
// The tick rate, about 18.2 ticks a second.
inline constexpr double pit_tick_rate_hz =
    static_cast<double>(pit_input_hz) / static_cast<double>(pit_count_per_tick);
// The BIOS counter wraps to 0 at midnight after this many ticks.
inline constexpr int64_t ticks_per_day = 0x1800B0;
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
