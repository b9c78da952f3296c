// Discs of radius 63 at random places, each adding a cone of brightness to the colours under
// it, wrapped into the new bank; discs may hang over the edges and overlapping ones add up.
#include "tavik/effects/shaded_discs.h"

#include <cmath>
#include <cstdint>

#include "platform/numbers.h"
#include "platform/pixels.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/state/player_state.h"

namespace {

constexpr int radius = 63;

float random_centre(int range) { return static_cast<float>(random_below(range) - 32); }

// The row offset j starts at -h, not at a whole number, so a column with fractional h
// need not lie symmetric about row cy once its rows are rounded.
void stamp_column(PixelBatch& pixels, double x, float cy, int i) {
    const float h = to_single(std::sqrt(static_cast<double>(radius * radius - i * i)));
    for (float j = -h; j <= h; j = to_single(double{j} + 1)) {
        const double y = double{cy} + j;
        const int u = pixels.read(x, y);
        const long n =
            round_even(u + (radius - std::sqrt(static_cast<double>(i * i) + double{j} * j)));
        pixels.plot(x, y, static_cast<int>(player().bank_base + n % palette_bank_size));
    }
}

}  // namespace

void stamp_shaded_disc(float cx, float cy) {
    PixelBatch pixels("plot");
    for (int i = -radius; i <= radius; ++i) {
        const double x = double{cx} + i;
        if (x < 0 || x > 319) continue;
        stamp_column(pixels, x, cy, i);
    }
}

void run_shaded_discs() {
    generate_palette(PaletteFill::mirrored_ramp);
    const int16_t last_disc = iteration_count(player().effect_record);
    for (int k = 0; k <= last_disc; ++k) {
        const float cx = random_centre(384);
        const float cy = random_centre(264);
        set_tick_target(3);
        stamp_shaded_disc(cx, cy);
        if (user_ended_effect()) return;
        wait_tick_target();
    }
}
