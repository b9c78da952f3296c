#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "support/host_args.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effects/column_fill.h"
#include "tavik/effects/effects.h"
#include "tavik/state/player_state.h"

namespace {

int pixel(int x, int y) { return machine.pixels[y * 320 + x]; }

class ColumnFillTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_tavik();
        start_clock(true, 0.25 / pit_tick_rate_hz, 1);

        set_mode(ScreenMode::graphics_320x200);
    }
    void TearDown() override { set_host_args({}); }

    // Rows 0..h-1 of each column are drawn in the new bank's first 64 entries, the rest untouched.
    // Returns the number of pixels drawn.
    int check_columns_grow_from_the_top() {
        int drawn = 0;
        for (int x = 0; x < 320; ++x) {
            int h = 0;
            while (h < 200 && pixel(x, h) != 0) ++h;
            for (int y = 0; y < h; ++y) {
                EXPECT_GE(pixel(x, y), player().bank_base);
                EXPECT_LE(pixel(x, y), player().bank_base + 63);
            }
            for (int y = h; y < 200; ++y) EXPECT_EQ(pixel(x, y), 0) << x << "," << y;
            drawn += h;
        }
        return drawn;
    }
};

TEST(FillValue, ColumnPatternAndItsCarry) {
    struct Case {
        float v;
        int x;
        float next;
    };
    const Case cases[] = {
        {0, 95, -63},  {0, 223, -63},  // base 64 is above 63
        {0, 96, -63},  {0, 224, -63}, {0, 0, -31},    {0, 319, 32},  {30, 0, -30},
        {-60, 0, -33}, {30, 319, 33}, {-63, 96, -63}, {60, 96, -61},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(next_fill_value(0, c.v, c.x, 7), c.next) << c.v << " at " << c.x;
}

TEST(FillValue, DrawingOrderRampWrapsAboveSixtyThree) {
    EXPECT_FLOAT_EQ(next_fill_value(1, 0, 5, 5), 0.01f);
    EXPECT_FLOAT_EQ(next_fill_value(1, 62.995f, 5, 5), -63);
    EXPECT_FLOAT_EQ(next_fill_value(1, -63, 5, 5), -62.99f);
    float v = 0;
    int steps = 0;
    while (v >= 0) {
        v = next_fill_value(1, v, 0, 0);
        ++steps;
    }
    EXPECT_NEAR(steps, 6300, 5);
}

TEST(FillValue, ProductPatternRoundsTiesToEvenAndWraps) {
    struct Case {
        float v;
        int x, h;
        float next;
    };
    const Case cases[] = {
        {0, 17, 0, 0},     {7.5f, 5, 0, 2},  // 2.5 rounds to 2
        {10.5f, 5, 0, 4},                    // 3.5 rounds to 4
        {0, 319, 199, 57},                   // 63481 MOD 64
        {63, 3, 21, 20},                     // 63 + 21 = 84 wraps to 20
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(next_fill_value(2, c.v, c.x, c.h), c.next) << c.v;
}

TEST_F(ColumnFillTest, FillsTheWholeScreenAtMostThreeHundredPixelsATick) {
    run_column_fill();
    EXPECT_EQ(player().bank_base, 128);
    EXPECT_EQ(check_columns_grow_from_the_top(), 64000);
    // The palette fill's 15 ticks, then 213 waits each a tick after the previous.
    EXPECT_GE(ticks_since_start(), 15 + 212);
}

// The real clock keeps that timeline: at half the rate the fill would take twice the ticks. The
// upper bound leaves room for a loaded machine.
TEST_F(ColumnFillTest, OnTheRealClockFillsThreeHundredPixelsATick) {
    start_clock(false, 0, 8);
    run_column_fill();
    EXPECT_EQ(check_columns_grow_from_the_top(), 64000);
    EXPECT_GE(ticks_since_start(), 15 + 212);
    EXPECT_LE(ticks_since_start(), (15 + 213) * 1.15 + 2);
}

TEST_F(ColumnFillTest, SpaceEndsTheFillWithEveryColumnGrownFromTheTop) {
    reset_machine();
    ASSERT_EQ(set_host_args({"--keys=20:Space"}), "");  // counted in ticks after start
    start_clock(true, 0.25 / pit_tick_rate_hz, 1);
    set_mode(ScreenMode::graphics_320x200);
    run_column_fill();
    EXPECT_EQ(ticks_since_start(), 20);
    int drawn = check_columns_grow_from_the_top();
    // Pixels run from tick 15 on, 300 to a tick, up to the Space at tick 20.
    EXPECT_GT(drawn, 300 * 5);
    EXPECT_LE(drawn, 300 * 6);
}

TEST_F(ColumnFillTest, FreeRunningFillsAtOnceAndSpaceBeforeThePassesDrawsNothing) {
    player().free_running = 1;
    run_column_fill();
    EXPECT_EQ(check_columns_grow_from_the_top(), 64000);
    set_mode(ScreenMode::graphics_320x200);
    push_key(' ', 0x39);  // ends the palette fill
    push_key(' ', 0x39);  // ends the effect at its first pass
    run_column_fill();
    EXPECT_EQ(check_columns_grow_from_the_top(), 0);
    push_key(27, 0x01);
    EXPECT_THROW(run_column_fill(), ProgramEnd);
}

}  // namespace
