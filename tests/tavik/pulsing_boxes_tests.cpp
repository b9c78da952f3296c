#include <gtest/gtest.h>

#include <cmath>

#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_fixture.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effects/effects.h"
#include "tavik/effects/pulsing_boxes.h"
#include "tavik/state/player_state.h"

namespace {

class PulsingBoxes : public EffectTest<run_pulsing_boxes> {
protected:
    int coloured_pixels() {
        int count = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) count += read_pixel(x, y) != 0;
        return count;
    }
};

// Box n has half-size ((n + 160) mod 320) - 160 by ((n + 100) mod 200) - 100 and colour offset
// |((n + 64) mod 127) - 63|; a pattern of 0 draws nothing while all three still advance.
TEST_F(PulsingBoxes, SizesAndColoursFollowTheirCycles) {
    PulsingBox box;
    for (int n = 1; n <= 1300; ++n) {
        draw_next_box(box, 0);
        ASSERT_EQ(box.half_width, (n + 160) % 320 - 160) << n;
        ASSERT_EQ(box.half_height, (n + 100) % 200 - 100) << n;
        ASSERT_EQ(box.colour_counter, (n + 64) % 127 - 63) << n;
    }
    EXPECT_EQ(coloured_pixels(), 0);
}

TEST_F(PulsingBoxes, FirstBoxIsAThreeByThreeOutlineRoundTheCentre) {
    PulsingBox box;
    draw_next_box(box, -1);
    for (int y = 99; y <= 101; ++y)
        for (int x = 159; x <= 161; ++x)
            EXPECT_EQ(read_pixel(x, y), x == 160 && y == 100 ? 0 : 128 + 2) << x << ',' << y;
    EXPECT_EQ(coloured_pixels(), 8);
}

// Box 160 has half-width -160: corners x 320 and 0, its right side clipped away.
TEST_F(PulsingBoxes, WrappedBoxSpansTheWidthAndLosesItsOffScreenSide) {
    PulsingBox box;
    for (int n = 1; n < 160; ++n) draw_next_box(box, 0);
    draw_next_box(box, -1);
    const int colour = 128 + 34;
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(read_pixel(x, 60), colour) << x;
        EXPECT_EQ(read_pixel(x, 140), colour) << x;
    }
    for (int y = 61; y < 140; ++y) {
        EXPECT_EQ(read_pixel(0, y), colour) << y;
        EXPECT_EQ(read_pixel(319, y), 0) << y;
    }
    EXPECT_EQ(coloured_pixels(), 2 * 320 + 79);
}

// With free running every period draws exactly one box, one random pattern each, after the
// palette's three draws and the iteration count's one; N = 0 draws no box at all.
TEST_F(PulsingBoxes, FreeRunningDrawsOneBoxAPeriod) {
    for (int16_t periods : {0, -4, 1, 3, 40}) {
        SCOPED_TRACE(periods);
        set_iterations(periods);
        const int draws = 3 + 1 + std::max<int>(periods, 0);
        reset_random();
        for (int i = 0; i < draws; ++i) random_unit();
        const float after_run = random_unit();
        reset_random();
        clear_screen();
        run_pulsing_boxes();
        EXPECT_EQ(random_unit(), after_run);
        if (periods <= 0) {
            EXPECT_EQ(coloured_pixels(), 0);
        }
    }
}

// Stopped in the middle of its first run, while the start texts keep the upper bank: every
// pixel away from them belongs to the ramp of the lower bank.

}  // namespace
