// Effect 0: pixels rain into random columns until all 320 columns reach the bottom row.
#include "tavik/effects/column_fill.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/numbers.h"
#include "platform/pixels.h"
#include "platform/random.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/state/player_state.h"

namespace {

constexpr int columns = 320;
constexpr int16_t rows = 200;
// Below zero, so it cannot be mistaken for a height of 0 to 199.
constexpr int16_t full_column = -1;
constexpr int pixels_per_tick = 300;

// For x = 0 and v = 30 this is 32 - 63 + 1 = -30, drawn as ramp entry 30. Results beyond 63 either
// way restart at -63, which keeps the absolute value inside the 64 entries.
float column_pattern(float v, int x) {
    float next = to_single(static_cast<double>(basic_mod(x + 160, 128)) - 63 + v / 30.0);
    return std::fabs(next) > 63 ? -63.0f : next;
}

// Climbs from -63 to 63, so the drawn entry falls to 0 and rises again.
float drawing_order_ramp(float v) {
    float next = to_single(v + 0.01);
    return next > 63 ? -63.0f : next;
}

// For x = 20, h = 10 and v = 30 the sum is 210, giving 210 % 64 = 18.
float product_pattern(float v, int x, int h) {
    auto n = static_cast<int32_t>(round_even(static_cast<double>(h) * x + v / 3.0));
    return static_cast<float>(n % 64);
}

}  // namespace

float next_fill_value(int rule, float v, int x, int h) {
    switch (rule) {
        case 0:
            return column_pattern(v, x);
        case 1:
            return drawing_order_ramp(v);
        default:
            return product_pattern(v, x, h);
    }
}

void run_column_fill() {
    generate_palette(PaletteFill::ramp);
    const double bank_base = player().bank_base;
    std::array<int16_t, columns> heights{};
    int rule = random_below(3);
    float v = 0;
    int full_columns = 0;
    int since_pacing = 0;
    for (;;) {
        if (user_ended_effect()) return;
        int x = random_below(columns);
        // A reference, so the changes below are stored; the height is also the row of the column's
        // next pixel.
        int16_t& h = heights[x];
        // Picks of full columns do not count towards the pacing, but the key check above still
        // runs for them.
        if (h < 0) continue;
        if (since_pacing == pixels_per_tick) {
            next_frame(1);
            since_pacing = 0;
        }
        ++since_pacing;
        // v carries over from the last pixel drawn, whichever column that was in.
        v = next_fill_value(rule, v, x, h);
        // A batch of one pixel: plot's rules inline, ended before the next key poll.
        PixelBatch("plot").plot(x, h,
                                static_cast<int>(round_even(bank_base + std::fabs(double(v)))));
        if (++h == rows) {
            h = full_column;
            if (++full_columns == columns) return;
        }
    }
}
