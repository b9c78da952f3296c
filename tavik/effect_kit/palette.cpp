/*
 * Alternates between two palette banks, so filling one leaves the colours of the other unchanged.
 * A random colour is drawn once, then either set alone or scaled into a ramp, whose filling is
 * paced by the clock tick and stops early when a key ends it.
 */
#include "tavik/effect_kit/palette.h"

#include <algorithm>
#include <array>

#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/state/player_state.h"

namespace {

constexpr int ramp_length = 64;
constexpr int entries_per_tick = 4;

using Components = std::array<int16_t, 3>;

Components random_components() {
    Components c{};
    // At least 1, so ramp_colour never divides by zero.
    for (int16_t& component : c) component = static_cast<int16_t>(random_below(63) + 1);
    return c;
}

int32_t packed(int32_t red, int32_t green, int32_t blue) {
    return red + 256 * green + 65536 * blue;
}

// A check point before every fourth entry: paces the fill at four entries a tick and watches
// the same keys as the effects. True when the fill must end.
bool fill_interrupted() {
    next_frame(1);
    return user_ended_effect();
}

}  // namespace

int32_t ramp_colour(int16_t c0, int16_t c1, int16_t c2, int16_t j) {
    // Dividing by the largest component makes that one equal j: (63, 21, 1) at j = 32 gives (32,
    // 10, 0).
    int32_t m = std::max({c0, c1, c2});
    return packed(c0 * j / m, c1 * j / m, c2 * j / m);
}

void generate_palette(PaletteFill fill) {
    // Already due, so the first next_frame does not wait.
    set_tick_target(0);
    // 0 becomes 128, and 128 becomes 0.
    player().bank_base = static_cast<int16_t>(palette_bank_size - player().bank_base);
    Components c = random_components();
    if (fill == PaletteFill::one_colour) {
        set_palette(player().bank_base, packed(c[0], c[1], c[2]));
        return;
    }
    for (int16_t j = 0; j < ramp_length; ++j) {
        if (j % entries_per_tick == 0 && fill_interrupted()) return;
        int32_t colour = ramp_colour(c[0], c[1], c[2], j);
        set_palette(player().bank_base + j, colour);
        if (fill == PaletteFill::mirrored_ramp)
            set_palette(player().bank_base + palette_bank_size - 1 - j, colour);
    }
}
