/*
 * Checks how a ring grows its colours: each point averages its coloured neighbours, adds a small
 * random rise and is plotted in the current bank, and a sweep does this around a whole circle. The
 * tests share the neighbour table and the global random generator. Resetting that generator makes
 * its draws repeatable, which lets a test predict a colour or count the points of a sweep.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_fixture.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effects/expanding_rings.h"

namespace {

class ExpandingRings : public EffectScreenTest<128> {
protected:
    // The random rise 0, 1 or 2 that the next point will draw.
    int next_rise() {
        // The first reset exposes the draw and the second rewinds it, so the following
        // draw_ring_point receives the same number. Nothing may draw in between.
        reset_random();
        const int rise = random_below(3);
        reset_random();
        return rise;
    }
    const std::vector<NeighbourOffset> neighbours = make_neighbour_table();
};

// Rows grow downwards, so a dy of -1 is the pixel above.
TEST_F(ExpandingRings, NeighboursAreAboveBelowLeftRight) {
    ASSERT_EQ(neighbours.size(), 4u);
    const std::array<std::array<int, 2>, 4> expected = {{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(neighbours[k].dx, expected[k][0]);
        EXPECT_EQ(neighbours[k].dy, expected[k][1]);
    }
}

// Pixels of colour 0 are left out of the average. Colours 128 and 10 give (0 + 10) / 2 = 5, while
// 200 alone gives 200 - 128 = 72. An off-screen -1 counts as a neighbour. At x 100.5 the right
// neighbour is 101.5, which rounds to the even 102.
TEST_F(ExpandingRings, PointTakesTheAverageOfItsColouredNeighboursPlusARise) {
    struct Pixel {
        int x, y, colour;
    };
    struct Case {
        const char* what;
        float x, y;
        std::vector<Pixel> coloured;
        int base;  // colour without the bank before the rise of 1..3
    };
    const Case cases[] = {
        {"no coloured neighbour", 100, 100, {}, 0},
        {"one neighbour is not divided", 100, 100, {{100, 101, 37}}, 37},
        {"the bank is dropped from a colour read", 100, 100, {{100, 99, 200}}, 72},
        {"index 128 counts but adds 0", 100, 100, {{100, 99, 128}, {99, 100, 10}}, 5},
        {"the average is floored", 100, 100, {{100, 99, 3}, {101, 100, 4}}, 3},
        {"three neighbours", 100, 100, {{100, 99, 10}, {100, 101, 20}, {99, 100, 31}}, 20},
        {"sums wrap past 127",
         100,
         100,
         {{100, 99, 127}, {100, 101, 127}, {99, 100, 127}, {101, 100, 127}},
         127},
        {"a diagonal pixel is no neighbour", 100, 100, {{101, 101, 50}}, 0},
        {"the off-screen left neighbour reads -1", 0, 50, {}, -1},
        {"x 100.5 reads x 102 on its right, not 101", 100.5f, 50, {{101, 50, 9}}, 0},
        {"and sees x 102", 100.5f, 50, {{102, 50, 9}}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_screen();
        for (const Pixel& pixel : c.coloured) plot(pixel.x, pixel.y, pixel.colour);
        const int rise = next_rise();
        draw_ring_point(c.x, c.y, neighbours);
        // The sum wraps inside the bank: a base of 127 with a rise of 0 gives 128 % 128 = 0, hence
        // colour 128.
        EXPECT_EQ(read_pixel(c.x, c.y), 128 + (c.base + rise + 1) % 128);
    }
}

// The sweep adds a single-precision step to a single-precision angle: the number of points,
// one random draw each, comes from that accumulation.
TEST_F(ExpandingRings, RingsVisitTheirExactNumberOfPoints) {
    // Both counts are 4 * pi * r rounded up: 12.57 becomes 13 and 2387.6 becomes 2388.
    for (auto [r, points] : {std::pair{1.0f, 13}, std::pair{190.0f, 2388}}) {
        SCOPED_TRACE(r);
        reset_random();
        for (int i = 0; i < points; ++i) random_unit();
        // The number after the expected draws marks the generator's position. If the sweep drew
        // one number more or fewer, the next draw would come from another place in the sequence.
        const float after_ring = random_unit();
        reset_random();
        sweep_ring(r, neighbours);
        EXPECT_EQ(random_unit(), after_ring);
    }
}

}  // namespace
