#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_fixture.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effects/bouncing_path.h"
#include "tavik/effects/effects.h"
#include "tavik/state/player_state.h"

namespace {

constexpr int mark_colour = 5;

struct Pixel {
    int x;
    int y;
};

class BouncingPath : public EffectTest<run_bouncing_path> {
protected:
    // The newest corner is the one pixel in colour 5.
    Pixel find_mark() {
        Pixel found{-1, -1};
        int count = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (read_pixel(x, y) == mark_colour) {
                    found = {x, y};
                    ++count;
                }
        EXPECT_EQ(count, 1);
        return found;
    }
    Pixel mark_after(float k, int16_t bounces) {
        clear_screen();
        trace_bouncing_path(k, bounces);
        return find_mark();
    }
    void set_bounce_count(int16_t n) { set_iterations(n); }
};

TEST_F(BouncingPath, FirstRunGoesFromTheTopLeftToTheBottomRow) {
    struct Case {
        float k;
        int column;  // 199 k rounded, ties to even
    };
    const Case cases[] = {{0.1f, 20}, {0.5f, 100}, {1.0f, 199}, {1.5f, 298}, {1.6f, 318}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        Pixel mark = mark_after(c.k, 1);
        EXPECT_EQ(mark.x, c.column);
        EXPECT_EQ(mark.y, 199);
        EXPECT_EQ(read_pixel(0, 0), 128);
    }
}

TEST_F(BouncingPath, RightEdgeOfTheFlattestPathIsTheLastColumn) {
    // umax = 199.375 at k = 1.6; the second run is 0.375 long and ends on column 319.
    Pixel mark = mark_after(1.6f, 2);
    EXPECT_EQ(mark.x, 319);
    EXPECT_EQ(mark.y, 199);
}

TEST_F(BouncingPath, CornerCostsTwoBounces) {
    // At k = 1 the path first meets a corner, (319, 199), at bounce 517; bounce 518 is a run of
    // length 0 there, and bounce 519 leaves it up and to the left for the top edge.
    struct Case {
        int16_t bounces;
        Pixel mark;
    };
    const Case cases[] = {{517, {319, 199}}, {518, {319, 199}}, {519, {120, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounces);
        Pixel mark = mark_after(1.0f, c.bounces);
        EXPECT_EQ(mark.x, c.mark.x);
        EXPECT_EQ(mark.y, c.mark.y);
    }
}

TEST_F(BouncingPath, KeysAreCheckedAfterEveryFiftiethBounceOnly) {
    clear_screen();
    trace_bouncing_path(0.7f, 50);
    const auto fifty_bounces = machine.pixels;
    struct Case {
        int16_t bounces;
        bool key_left;  // Space still waiting when the path has ended
    };
    // Below 1 the path never ends by its count; Space at bounce 50 ends it.
    const Case cases[] = {{49, true}, {50, true}, {51, false}, {0, false}, {-3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounces);
        clear_screen();
        clear_key_buffer();
        push_key(' ', 0);
        trace_bouncing_path(0.7f, c.bounces);
        EXPECT_EQ(key_waiting(), c.key_left);
        if (!c.key_left) {
            EXPECT_TRUE(machine.pixels == fifty_bounces);
        }
    }
}

TEST_F(BouncingPath, RunDrawsPaletteCountThenScaleAndDrawsInTheNewBank) {
    set_bounce_count(1);
    player().bank_base = 0;
    run_bouncing_path();
    EXPECT_EQ(player().bank_base, 128);
    // Three draws for the palette colour, one for the iteration count, then the scale: from the
    // generator's starting state draw 5 is 0.30195, which gives k = (4 + 1) / 10 and a first
    // run to column 99.5, rounded to even.
    Pixel mark = find_mark();
    EXPECT_EQ(mark.x, 100);
    EXPECT_EQ(mark.y, 199);
    EXPECT_EQ(read_pixel(0, 0), 128);
}

TEST_F(BouncingPath, PacedRunDrawsFiftyBouncesATick) {
    player().free_running = 0;
    set_bounce_count(501);
    run_bouncing_path();
    // The first check finds the palette generator's target reached; nine more wait a tick.
    EXPECT_NEAR(ticks_since_start(), 9, 1);
}

}  // namespace
