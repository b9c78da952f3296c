// Frame pacing on the clock tick, and the keys every effect obeys.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keyboard.h"

enum class KeyOutcome { keep_going, end_effect };

inline constexpr int16_t no_tick_target = -1;

void set_tick_target(int16_t n);
bool tick_target_reached();
void wait_tick_target();
// What a key that a poll found does to an effect.
KeyOutcome effect_key_outcome(const std::string& k);
// Inline, as effects poll often (a poll every pixel) and mostly find no key.
inline KeyOutcome effect_key_check() {
    std::string k = poll_key();
    return k.empty() ? KeyOutcome::keep_going : effect_key_outcome(k);
}

// Ends the current frame and starts the next: waits for the tick target, then sets a new one
// `ticks` ticks on.
void next_frame(int16_t ticks);
// The key check an effect makes between its steps: true when Space or M has ended the effect.
inline bool user_ended_effect() { return effect_key_check() == KeyOutcome::end_effect; }
