// The BIOS tick counter and the time of day.
#pragma once

#include <cstdint>

inline constexpr double pit_tick_rate_hz = 1193182.0 / 65536.0;
inline constexpr int64_t ticks_per_day = 0x1800B0;

// Low byte of the tick counter, 0..255, about 18.2 ticks a second, wrapping.
int tick_byte();
// Seconds since midnight, to hundredths.
float clock_seconds();
