#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_fixture.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effects/effects.h"
#include "tavik/effects/wandering_boxes.h"
#include "tavik/state/player_state.h"

namespace {

class WanderingBoxes : public EffectTest<run_wandering_boxes> {
protected:
    void run_with_frames(int16_t last_frame) {
        run_with_iterations(last_frame, run_wandering_boxes);
    }
};

TEST_F(WanderingBoxes, FrameZeroDrawsTwoPixelsAndWritesBlackIntoEntryZero) {
    run_with_frames(0);
    ASSERT_EQ(player().bank_base, 0);
    EXPECT_EQ(painted_count(), 2);
    EXPECT_EQ(read_pixel(160, 100), 15);
    EXPECT_EQ(read_pixel(160, 101), 16);
    const Rgb6 entry = machine.palette[0];
    EXPECT_EQ(entry.red + entry.green + entry.blue, 0);
}

TEST_F(WanderingBoxes, BoxPairWrapsThePointAndDrawsFromTheWrappedFarCorner) {
    struct Case {
        float x, y, dx, dy;
        float wrapped_x, wrapped_y;
    };
    const Case cases[] = {
        {320, 50, 0, 0, 0, 50},        // moved right from 319
        {-1, 50, 0, 0, 319, 50},       // moved left from 0
        {30, -1, 0, 0, 30, 199},       // moved up from 0
        {30, 200, 0, 0, 30, 0},        // moved down from 199
        {40.5f, 60.5f, 0, 0, 40, 60},  // ties to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        clear_screen();
        float x = c.x, y = c.y;
        draw_box_pair(x, y, c.dx, c.dy, 130);
        EXPECT_EQ(x, c.wrapped_x);
        EXPECT_EQ(y, c.wrapped_y);
        EXPECT_EQ(painted_count(), 1);  // no extent: one pixel
        EXPECT_EQ(read_pixel(c.wrapped_x, c.wrapped_y), 130);
    }
}

TEST_F(WanderingBoxes, RectanglePastTheRightEdgeContinuesOnTheLeft) {
    float x = 300, y = 50;
    draw_box_pair(x, y, 40, 10, 130);
    // The first outline is clipped at column 319; the copy runs from x2 = 20 back to -20.
    for (int column : {0, 10, 20, 300, 310, 319}) {
        EXPECT_EQ(read_pixel(column, 50), 130) << column;
        EXPECT_EQ(read_pixel(column, 60), 130) << column;
    }
    for (int row = 50; row <= 60; ++row) {
        EXPECT_EQ(read_pixel(300, row), 130) << row;
        EXPECT_EQ(read_pixel(20, row), 130) << row;
    }
    EXPECT_EQ(read_pixel(319, 55), 0);
    EXPECT_EQ(read_pixel(0, 55), 0);
    EXPECT_EQ(read_pixel(21, 50), 0);
    EXPECT_EQ(read_pixel(299, 50), 0);
}

TEST_F(WanderingBoxes, ExtentLargerThanTheScreenIsClippedBothTimes) {
    float x = 10, y = 10;
    draw_box_pair(x, y, -700, 450, 130);
    // The first outline shows its top row and right side from (10, 10). The far corner
    // nint(-370) MOD 320 = -50 keeps its sign; of the copy from (-50, 60) to (650, -390) only
    // the bottom row 60 crosses the screen.
    for (int row : {10, 100, 199}) EXPECT_EQ(read_pixel(10, row), 130) << row;
    for (int column : {0, 5, 10}) EXPECT_EQ(read_pixel(column, 10), 130) << column;
    EXPECT_EQ(read_pixel(11, 10), 0);
    for (int column : {0, 160, 319}) EXPECT_EQ(read_pixel(column, 60), 130) << column;
    EXPECT_EQ(painted_count(), 11 + 190 - 1 + 320 - 1);
}

TEST_F(WanderingBoxes, OutlineEntriesBecomeARampOfOneHue) {
    run_with_frames(63);
    // Entry e holds floor(f * e) of each hue fraction f = c / 64, drawn at frame 0.
    const Rgb6 top = machine.palette[player().bank_base + 63];
    for (auto component : {&Rgb6::red, &Rgb6::green, &Rgb6::blue}) {
        int c = top.*component + (top.*component > 0 ? 1 : 0);
        for (int e = 0; e < 64; ++e)
            EXPECT_EQ(machine.palette[player().bank_base + e].*component, c * e / 64)
                << "entry " << e;
    }
}

}  // namespace
