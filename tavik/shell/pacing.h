// Frame pacing on the clock tick, and the keys every effect obeys.
#pragma once

#include <cstdint>

enum class KeyOutcome { keep_going, end_effect };

inline constexpr int16_t no_tick_target = -1;

void set_tick_target(int16_t n);
bool tick_target_reached();
void wait_tick_target();
KeyOutcome effect_key_check();

// Ends the current frame and starts the next: waits for the tick target, then sets a new one
// `ticks` ticks on.
void next_frame(int16_t ticks);
// The key check an effect makes between its steps: true when Space or M has ended the effect.
bool user_ended_effect();
