#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_fixture.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effects/colour_bands.h"
#include "tavik/effects/effects.h"
#include "tavik/state/player_state.h"

namespace {

class ColourBands : public EffectTest<run_colour_bands> {
protected:
    void run_with_bands(int16_t last_band) { run_with_iterations(last_band, run_colour_bands); }
};

TEST_F(ColourBands, HorizontalStrokesStackIntoARampOfRows) {
    // d1 = 0, d2 = 1: strokes run right, the start moves down; stroke j adds j.
    paint_colour_band({100, 50, 0, 1, 10, 12});
    EXPECT_EQ(painted_count(), 11 * 13);
    for (int j = 0; j <= 12; ++j) {
        EXPECT_EQ(read_pixel(101, 50 + j), 128 + j);
        EXPECT_EQ(read_pixel(111, 50 + j), 128 + j);
    }
    // The start point itself is one step before the first pixel.
    EXPECT_EQ(read_pixel(100, 50), 0);
    EXPECT_EQ(read_pixel(112, 50), 0);
}

TEST_F(ColourBands, VerticalStrokesStackIntoColumns) {
    // d2 = 0, d1 = -1: strokes run down, the start moves left.
    paint_colour_band({100, 50, -1, 0, 10, 12});
    EXPECT_EQ(painted_count(), 11 * 13);
    EXPECT_EQ(read_pixel(100, 51), 128);
    EXPECT_EQ(read_pixel(100, 61), 128);
    EXPECT_EQ(read_pixel(88, 61), 128 + 12);
    EXPECT_EQ(read_pixel(87, 61), 0);
}

TEST_F(ColourBands, StrokesWrapAtTheEdges) {
    struct Case {
        ColourBand band;
        int x[3];
        int y[3];
    };
    const Case cases[] = {
        {{318, 10, 0, 1, 2, 0}, {319, 0, 1}, {10, 10, 10}},   // right, past the right edge
        {{5, 0, 1, 0, 2, 0}, {5, 5, 5}, {199, 198, 197}},     // up, past the top
        {{1, 10, 0, -1, 2, 0}, {0, 319, 318}, {10, 10, 10}},  // left, past the left edge
        {{5, 198, -1, 0, 2, 0}, {5, 5, 5}, {199, 0, 1}},      // down, past the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.band.x0 << "," << c.band.y0);
        clear_screen();
        paint_colour_band(c.band);
        EXPECT_EQ(painted_count(), 3);
        for (int step = 0; step < 3; ++step) EXPECT_EQ(read_pixel(c.x[step], c.y[step]), 128);
    }
}

TEST_F(ColourBands, DiagonalStepsPaintTwoPixelsTheSecondNotWrapped) {
    // d1 = d2 = 1: strokes run up and right, each step paints (x, y) and (x + 1, y).
    paint_colour_band({317, 100, 1, 1, 2, 0});
    EXPECT_EQ(read_pixel(318, 99), 128);
    EXPECT_EQ(read_pixel(319, 99), 128);
    EXPECT_EQ(read_pixel(319, 98), 128);  // its second pixel lies off the screen
    EXPECT_EQ(read_pixel(0, 98), 0);
    EXPECT_EQ(read_pixel(0, 97), 128);
    EXPECT_EQ(read_pixel(1, 97), 128);
    EXPECT_EQ(painted_count(), 5);
}

TEST_F(ColourBands, StrokeAddsItsNumberWrappedIntoTheBank) {
    struct Case {
        int16_t bank;
        int present;
        int j;
        int expected;
    };
    const Case cases[] = {
        {128, 250, 10, 132},  // 260 MOD 128 = 4
        {0, 200, 0, 72},      // stroke 0 only moves the colour into the bank
        {128, 5, 0, 133},
        {0, 127, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present << " + " << c.j);
        clear_screen();
        player().bank_base = c.bank;
        // Strokes of one pixel: stroke j paints (10, 20 + j) only.
        plot(10, 20 + c.j, c.present);
        paint_colour_band({9, 20, 0, 1, 0, 10});
        EXPECT_EQ(read_pixel(10, 20 + c.j), c.expected);
    }
}

// From the generator's starting state the palette takes draws 1 to 3 and the count draw 4;
// draws 5 to 10 (0.30195, 0.77474, 0.01402, 0.76072, 0.81449, 0.70904) give the band.
TEST_F(ColourBands, RunDrawsPaletteCountThenOneBandFromTheNextSixDraws) {
    const uint64_t draws_before = machine.random_draws;
    run_with_bands(0);
    EXPECT_EQ(machine.random_draws - draws_before, 10u);
    ASSERT_EQ(player().bank_base, 0);
    const auto one_band = machine.pixels;

    clear_screen();
    paint_colour_band({96, 154, -1, 1, 91, 80});
    EXPECT_TRUE(machine.pixels == one_band);
}

}  // namespace
