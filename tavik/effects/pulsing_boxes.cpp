// Pulsing dashed boxes: outlines centred on the screen, each one pixel larger a side than the
// one before and with a fresh random dash pattern, drawn as fast as the machine allows for a
// number of periods of 18 clock ticks; the colour walks up and down the new bank's ramp.
#include "tavik/effects/pulsing_boxes.h"

#include <cmath>

#include "platform/numbers.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/state/player_state.h"

namespace {

constexpr int16_t period_ticks = 18;

// Each of the 65,536 patterns equally likely: 0 draws nothing, -1 a solid outline.
int16_t random_style() { return static_cast<int16_t>(random_below(65536) - 32768); }

}  // namespace

void draw_next_box(PulsingBox& box, int16_t style) {
    box.half_width += 1;
    box.half_height += 1;
    if (box.half_height == 100) box.half_height = -100;
    if (box.half_width == 160) box.half_width = -160;
    box.colour_counter += 1;
    if (box.colour_counter == 64) box.colour_counter = -63;
    const int colour =
        static_cast<int>(round_even(player().bank_base + std::fabs(double(box.colour_counter))));
    draw_box(160 - double(box.half_width), 100 - double(box.half_height),
             double(box.half_width) + 160, double(box.half_height) + 100, colour, style);
}

void run_pulsing_boxes() {
    PulsingBox box;
    generate_palette(PaletteFill::ramp);
    const int16_t periods = iteration_count(player().effect_record);
    for (int i = 1; i <= periods; ++i) {
        set_tick_target(period_ticks);
        do {
            draw_next_box(box, random_style());
            if (user_ended_effect()) return;
        } while (!tick_target_reached());
    }
}
