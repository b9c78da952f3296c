// How the runtime paces a program: how long it sleeps, how often it looks at the host, when a
// loop counts as idle or spinning. Each value with the reason it has the size it has.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/ticks.h"

// A clock read or an idle key poll on the virtual clock moves time on by a sixteenth of a tick,
// so a program that polls in a loop sees the ticks go by about as the PC showed them. On the real
// clock a program reads the clock at most as often within one tick: more reads than this in one
// tick are a spin, and the read sleeps to the next tick.
inline constexpr int reads_per_tick = sixteenths_per_tick;

// A read that finds the tick of the read before it with nothing drawn since is idle; the third
// idle read in a row is a program polling a wait, and sleeps to the next tick. Not the second: a
// wait whose target has already come ends on its first read, and the read that sets the next
// target right after it must find that same tick, not the next, or the frame lasts a tick more.
inline constexpr int idle_reads_before_sleep = 3;

// An idle key poll takes a sixteenth of a tick, as on the virtual clock, so that an effect's key
// checks between steps that draw nothing keep their timeline; once idle polls have gone on this
// long the screen is still, and a poll waits for input until the core must act.
inline constexpr int64_t still_screen_ticks = whole_ticks_in(10);

// An idle key poll is a loop that waits for a key once it has gone on idle this long: an effect's
// single key checks between steps that draw nothing (an empty cell of the voxel cube) are far
// shorter, and must not end the run.
inline constexpr int64_t idle_loop_ticks = whole_ticks_in(5 * 60);

// The longest an idle key wait sleeps: a signal, a resize or a lost window is seen at least this
// often.
inline constexpr int64_t idle_wait_us = 250000;

// Input is looked at no more often than this outside waits, so busy service points stay cheap.
inline constexpr auto pump_interval = std::chrono::milliseconds(1);

// How often a frozen machine looks at a signal between host events.
inline constexpr auto frozen_poll = std::chrono::milliseconds(50);
