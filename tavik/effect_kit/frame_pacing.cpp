#include "tavik/effect_kit/frame_pacing.h"

#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/ticks.h"
#include "tavik/effect_kit/quit.h"
#include "tavik/settings/settings_screen.h"
#include "tavik/state/player_state.h"

namespace {

// tavik sets its targets at most 60 ticks ahead (the longest pause the settings screen allows).
// Such a target stays pending until the counter reaches it and then counts as passed for 100
// ticks, so a frame that overran its target by up to about five seconds goes on at once.
constexpr int wrap_window = 100;
// At midnight the tick byte falls to 0 from ticks_per_day % 256 - 1 (175). A target set on the
// day's last tick lies ticks_per_day % 256 above that 0 and counts as passed only when this is
// more than the window: a wider window would stall the frame until the byte came round to it.
static_assert(
    wrap_window < ticks_per_day % tick_byte_values,
    "tavik's wrap window must be below ticks_per_day % 256, or a frame stalls at midnight");

}  // namespace

void set_tick_target(int16_t n) {
    // A true modulo: a negative pause from tavik.cfg still gives a target the clock can reach.
    int target = (tick_byte() + n) % tick_byte_values;
    if (target < 0) target += tick_byte_values;
    player().tick_target = static_cast<int16_t>(target);
}

bool tick_target_reached() {
    if (player().free_running == 1) return true;
    return tick_target_passed(tick_byte(), player().tick_target, wrap_window);
}

void wait_tick_target() {
    if (player().tick_target == no_tick_target) return;
    while (!tick_target_reached()) {
    }
    player().tick_target = no_tick_target;
}

void next_frame(int16_t ticks) {
    wait_tick_target();
    set_tick_target(ticks);
}

KeyOutcome effect_key_outcome(const std::string& k) {
    if (k == " ") return KeyOutcome::end_effect;
    if (k == key_text(pc_key::esc)) quit_player();
    // An extended key is two characters, so the right arrow (NUL and "M") is not M.
    if (k == "M" || k == "m") {
        if (run_settings_screen() == SettingsChoice::end_program) quit_player();
        return KeyOutcome::end_effect;
    }
    return KeyOutcome::keep_going;
}
