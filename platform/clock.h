// The clock as a program reads it: the BIOS tick counter and the time of day.
//
// A clock read is a service point. Besides giving the count it may
//  - show a picture: the host shows the screen when a frame is due;
//  - deliver keys: scripted keys that are due and the host's keys enter the key buffer;
//  - sleep: on the real clock a program that spins (reads the same tick twice with nothing
//    drawn, or more often than the virtual clock moves in one tick) sleeps to the next tick,
//    woken by input; on the virtual clock each read moves time on by a sixteenth of a tick;
//  - end the run: the run-ticks limit, a signal, a closed window, unwinding as switch_off does.
// It never changes what is drawn.
#pragma once

#include "platform/clock_state.h"

// Low byte of the tick counter, 0..255, pit_tick_rate_hz ticks a second, wrapping.
int tick_byte();
// The values the tick byte takes before it wraps.
inline constexpr int tick_byte_values = 256;
// Seconds since midnight, to hundredths.
float clock_seconds();
