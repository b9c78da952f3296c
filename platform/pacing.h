// How the runtime paces a program: how long it sleeps, how often it looks at the host, when a
// loop counts as idle or spinning. Each value with the reason it has the size it has.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/ticks.h"

// ---- The runtime's pacing ----

// A clock read or an idle key poll on the virtual clock moves time on by a sixteenth of a tick,
// so a program that polls in a loop sees the ticks go by about as the PC showed them. On the real
// clock a program reads the clock at most as often within one tick: more reads than this in one
// tick are a spin, and the read sleeps to the next tick.
inline constexpr int reads_per_tick = sixteenths_per_tick;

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

// ---- The tick target: when a target on the wrapping tick byte counts as passed ----

// Whether tick byte `tick` has reached `target` (both 0..255): it is on the target, has passed
// it by fewer than `window` ticks, or lies more than `window` ticks below it, the counter
// having wrapped past 255 and beyond the target since. Any other tick leaves the target
// pending: a tick `window` or more above it is taken to lie before the target's next turn.
constexpr bool tick_target_passed(int tick, int target, int window) {
    int d = tick - target;
    return d == 0 || (d > 0 && d < window) || d < -window;
}

// tavik sets its targets at most 60 ticks ahead (the longest pause the settings screen allows).
// Such a target stays pending until the counter reaches it and then counts as passed for 100
// ticks, so a frame that overran its target by up to about five seconds goes on at once.
inline constexpr int tavik_wrap_window = 100;

// vortelan's pauses are 1, 3 or 26 ticks. With its wide window a target set more than 56 ticks
// (256 - 200) ahead across the counter's wrap already counts as passed, so each pause stays
// short and the ten-second screen-saver hold is made of several pauses.
inline constexpr int vortelan_wrap_window = 200;
