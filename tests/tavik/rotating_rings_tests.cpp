/*
 * Checks an effect that turns the 320x200 screen as nested rings one pixel wide, each pass moving
 * the pixels of a ring one step counter-clockwise. The first three tests skip the effect's own
 * loop: they draw a picture, call turn_rings through the fixture and read the screen back. The
 * last one goes through run_rotating_rings, to tie the iteration count and the keyboard to the
 * number of passes. The screen is shared state, so cases that look for a single pixel clear it
 * first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_fixture.h"
#include "tavik/effects/effects.h"
#include "tavik/effects/rotating_rings.h"
#include "tavik/state/player_state.h"

namespace {

struct Pixel {
    int x;
    int y;
};

class RotatingRings : public EffectTest<run_rotating_rings> {
protected:
    void turn(int passes) {
        for (int pass = 0; pass < passes; ++pass) turn_rings(strip_);
    }
    // Only the pixel's colour on a black screen shows where it went.
    Pixel find_only(int colour) {
        // With no match this stays (-1, -1) and the count of 0 fails the check below; with
        // several, the last in row order is returned. A failed check does not stop the caller.
        Pixel found{-1, -1};
        int count = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (read_pixel(x, y) == colour) {
                    found = {x, y};
                    ++count;
                }
        EXPECT_EQ(count, 1);
        return found;
    }
    void fill_with_pattern() {
        // The x * y term makes the step between neighbours depend on the row, 7 + y along row y,
        // so a shifted ring differs from the original.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) plot(x, y, (x * 7 + y * 13 + x * y) % 256);
    }
    void run_with_passes(int16_t last_pass) { run_with_iterations(last_pass, run_rotating_rings); }

    std::vector<int16_t> strip_ = std::vector<int16_t>(201);
};

TEST_F(RotatingRings, PixelsTravelCounterClockwiseRoundTheirRing) {
    struct Case {
        Pixel start;
        int passes;
        Pixel end;
    };
    const Case cases[] = {
        {{10, 0}, 1, {9, 0}},  // top edge moves left
        {{10, 0}, 10, {0, 0}},
        {{10, 0}, 11, {0, 1}},        // round the top-left corner, down the left edge
        {{319, 199}, 1, {319, 198}},  // bottom-right corner goes up
        {{319, 0}, 1, {318, 0}},      // top-right corner goes left
        {{0, 199}, 1, {1, 199}},      // bottom-left corner goes right
        {{0, 0}, 1, {0, 1}},          // top-left corner goes down
        {{98, 99}, 1, {98, 100}},     // the innermost ring's short left edge
        {{98, 100}, 1, {98, 101}},
        {{221, 101}, 1, {221, 100}},  // and its short right edge
        {{150, 101}, 1, {151, 101}},  // its bottom edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "from (" << c.start.x << ", " << c.start.y << ") after " << c.passes);
        clear_screen();
        plot(c.start.x, c.start.y, 200);
        turn(c.passes);
        Pixel end = find_only(200);
        EXPECT_EQ(end.x, c.end.x);
        EXPECT_EQ(end.y, c.end.y);
    }
}

TEST_F(RotatingRings, EveryRingComesBackWholeAfterAsManyPassesAsItHasPixels) {
    fill_with_pattern();
    const auto start = machine.pixels;
    // Ring m lies m pixels in from the screen's edges; the innermost, 98, spans columns 98 to 221
    // and rows 98 to 101.
    auto ring_matches_start = [&](int m) {
        for (int y = m; y <= 199 - m; ++y)
            for (int x = m; x <= 319 - m; ++x) {
                bool on_ring = x == m || x == 319 - m || y == m || y == 199 - m;
                if (on_ring && read_pixel(x, y) != start[y * 320 + x]) return false;
            }
        return true;
    };
    for (int pass = 1; pass <= 1036; ++pass) {
        turn(1);
        // Ring m holds 1036 - 8m pixels.
        if (pass >= 252 && (1036 - pass) % 8 == 0) {
            // Rings come home from the inside out: pass 252 gives ring 98, pass 260 ring 97 and
            // pass 1036 ring 0.
            int m = (1036 - pass) / 8;
            EXPECT_TRUE(ring_matches_start(m)) << "ring " << m << " after " << pass;
            // The next ring out holds 8 pixels more, so it is still 8 steps short.
            if (m > 0) {
                EXPECT_FALSE(ring_matches_start(m - 1)) << "ring " << m - 1 << " after " << pass;
            }
        }
    }
}

TEST_F(RotatingRings, TheCentreBlockStaysAndOneColourStaysOneColour) {
    fill_with_pattern();
    const auto start = machine.pixels;
    turn(37);
    // Ring 98 runs round this block of 122 by 2 pixels, so it belongs to no ring.
    for (int y = 99; y <= 100; ++y)
        for (int x = 99; x <= 220; ++x)
            ASSERT_EQ(read_pixel(x, y), start[y * 320 + x]) << x << "," << y;

    fill_box(0, 0, 319, 199, 77);
    turn(5);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(read_pixel(x, y), 77) << x << "," << y;
}

TEST_F(RotatingRings, RunMakesOnePassMoreThanTheCountAndChecksKeysOncePerPass) {
    struct Case {
        int16_t last_pass;
        bool space_waiting;
        int x_after;  // where the pixel from (10, 0) lands
    };
    const Case cases[] = {
        {0, false, 9},
        {2, false, 7},
        {-1, false, 10},
        {5, true, 9},  // Space ends the effect after the pass in which it was seen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "last pass " << c.last_pass);
        clear_screen();
        clear_key_buffer();
        if (c.space_waiting) push_key(' ', 0);
        plot(10, 0, 200);
        run_with_passes(c.last_pass);
        EXPECT_EQ(find_only(200).x, c.x_after);
        // The effect must take the Space out of the buffer, not just see it.
        EXPECT_FALSE(key_waiting());
    }
}

}  // namespace
