// Pacing: when a wait on the tick counter is over.
#pragma once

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
