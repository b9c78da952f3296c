// A point runs in 45-degree diagonals (in path units) from the top-left corner, bouncing off
// the screen edges; each run is a line in the new bank's entry 0, its end marked in colour 5.
#include "tavik/effects/bouncing_path.h"

#include <cmath>

#include "platform/numbers.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/state/player_state.h"

namespace {

constexpr int bounces_per_tick = 50;

}  // namespace

void trace_bouncing_path(float k, int16_t bounce_count) {
    const float umin = 0;
    const float vmin = 0;
    const float umax = to_single(319.0 / k);
    const float vmax = 199;
    float du = 1;
    float dv = 1;
    float u = umin;
    float v = vmin;
    plot(double{u} * k, v, player().bank_base);
    // Wide enough that a path without end never runs the counter over.
    for (int64_t n = 1;; ++n) {
        const float Du = du > 0 ? to_single(double{umax} - u) : to_single(double{u} - umin);
        const float Dv = dv > 0 ? to_single(double{vmax} - v) : to_single(double{v} - vmin);
        // A tie is a run into a corner: only du turns, and the next run of length 0 turns dv.
        const bool meets_top_or_bottom = Du > Dv;
        const float t = meets_top_or_bottom ? Dv : Du;
        u = to_single(double{t} * du + u);
        v = to_single(double{t} * dv + v);
        line_to(double{u} * k, v, player().bank_base);
        draw_strokes("c5u0");
        if (meets_top_or_bottom)
            dv = -dv;
        else
            du = -du;
        if (n == bounce_count) return;
        if (n % bounces_per_tick == 0) {
            next_frame(1);
            if (user_ended_effect()) return;
        }
    }
}

void run_bouncing_path() {
    generate_palette(PaletteFill::one_colour);
    const int16_t bounce_count = iteration_count(player().effect_record);
    const float k = to_single((random_below(16) + 1) / 10.0);
    trace_bouncing_path(k, bounce_count);
}
