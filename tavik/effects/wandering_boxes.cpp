// A point wanders on a turning heading over the screen as a torus, leaving rectangle outlines
// of drifting size; the 64 outline colours of the new bank are rewritten one a frame as
// brightness ramps of a hue that changes every 64 frames.
#include "tavik/effects/wandering_boxes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/numbers.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/state/player_state.h"

namespace {

struct Wanderer {
    float x = 160;
    float y = 100;
    float dx = 0;  // extent of the rectangle from the point, without bound
    float dy = 0;
    float a = 0;  // heading in radians
    int p = 15;   // colour phase -63..63; the outline colour is abs(p)
    int e = 0;    // the palette entry rewritten next, 0..63
    float r = 0;  // hue fractions, each a multiple of 1/64
    float g = 0;
    float b = 0;
};

// -1, 0 or +1.
double random_step() { return random_below(3) - 1; }

float random_fraction() { return to_single(random_below(64) / 64.0); }

void draw_boxes(Wanderer& w) {
    draw_box_pair(w.x, w.y, w.dx, w.dy, player().bank_base + std::abs(w.p));
}

// abs(p) falls from 63 to 0 and rises again, 63 coming twice in a row.
void advance_phase(Wanderer& w) { w.p = w.p >= 63 ? w.p + 1 - 127 : w.p + 1; }

void drift(Wanderer& w) {
    w.dx = to_single(w.dx + random_step());
    w.dy = to_single(w.dy + random_step());
    w.a = to_single(w.a + random_below(3) * 0.2 - 0.2);
}

void rewrite_palette_entry(Wanderer& w) {
    if (w.e == 0) {
        w.r = random_fraction();
        w.g = random_fraction();
        w.b = random_fraction();
    }
    auto component = [&](float fraction) {
        return static_cast<int32_t>(std::floor(double{fraction} * w.e));
    };
    set_palette(player().bank_base + w.e,
                component(w.r) + 256 * component(w.g) + 65536 * component(w.b));
    w.e = (w.e + 1) % 64;
}

}  // namespace

void draw_box_pair(float& x, float& y, float dx, float dy, int colour) {
    x = static_cast<float>(basic_mod(double{x} + 320, 320));
    y = static_cast<float>(basic_mod(double{y} + 200, 200));
    // The far corner may lie past an edge; wrapped, it draws the same rectangle shifted back
    // onto the screen, and on top of the first outline when nothing reaches past an edge.
    const long x2 = basic_mod(double{x} + dx + 320, 320);
    const long y2 = basic_mod(double{y} + dy + 200, 200);
    draw_box(x, y, double{x} + dx, double{y} + dy, colour);
    draw_box(x2, y2, x2 - double{dx}, y2 - double{dy}, colour);
}

void run_wandering_boxes() {
    Wanderer w;
    generate_palette(PaletteFill::ramp);
    seed_random(clock_seconds());
    const int16_t last_frame = iteration_count(player().effect_record);
    for (int k = 0; k <= last_frame; ++k) {
        if (k % 2 == 1) next_frame(1);
        draw_boxes(w);
        advance_phase(w);
        w.x = to_single(w.x + std::sin(double{w.a}));
        w.y = to_single(w.y + std::cos(double{w.a}));
        draw_boxes(w);
        drift(w);
        rewrite_palette_entry(w);
        if (user_ended_effect()) return;
    }
}
