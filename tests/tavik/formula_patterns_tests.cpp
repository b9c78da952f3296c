#include <gtest/gtest.h>

#include <cmath>

#include "platform/numbers.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_fixture.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effects/effects.h"
#include "tavik/effects/formula_patterns.h"
#include "tavik/state/player_state.h"

namespace {

class FormulaPatterns : public EffectTest<run_formula_patterns, 0> {};

TEST_F(FormulaPatterns, TableOfFormulas) {
    struct Case {
        int f;
        float p, q;
        double v;
    };
    const Case cases[] = {
        {0, 3, 4, 10.898673},
        {1, 3, 4, 2.5062205},
        {2, 6, 4, 0.0063701919},
        {3, 3, 4, std::sqrt(7)},
        {4, 3, 4, std::sqrt(12)},
        {5, 3, 4, 5},
        {6, 3, 4, 7},
        {7, 3, 4, 37},
        {8, 3, 4, std::sqrt(7)},
        {9, 3, 4, 5.4531101},
        {10, 3, 4, 2},
        {11, 3, 4, 0.75},
        {12, 3, 4, 11},
        {13, 3, 4, 1},
        {14, 3, 4, 6},
        {15, 3, 4, 7},
        {16, 3, 4, 12},
        {5, 4, 1, 19},
        {14, 4, 1, 2},
        {10, 1, 4, 2},
        {11, 160.01f, 0.01f, 16001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_NEAR(formula_value(c.f, c.p, c.q), c.v, 2e-6 * std::max(1.0, c.v));
    }
}

TEST_F(FormulaPatterns, NewColourIsTheRoundedSumWrappedIntoTheBank) {
    struct Case {
        int present;
        float v;
        int offset;
    };
    const Case cases[] = {
        {200, 0.4f, 72},  {200, 0.5f, 72}, {201, 0.5f, 74}, {0, 127.5f, 0},
        {0, 126.5f, 126}, {255, 0, 127},   {0, 16001, 1},   {5, 2.4999f, 7},
    };
    for (int bank : {0, 128})
        for (const Case& c : cases)
            EXPECT_EQ(repainted_colour(bank, c.present, c.v), bank + c.offset)
                << c.present << '+' << c.v;
}

// On a black screen the picture is the formula alone: mirror-symmetric about column 159 and
// row 99, and in the new bank.
TEST_F(FormulaPatterns, BlackScreenShowsTheFormulaAlone) {
    for (double seed : {0.0, 3.5, 1234.5, 40000.25, 86000.75}) {
        SCOPED_TRACE(seed);
        reset_random();
        seed_random(seed);
        clear_screen();
        player().bank_base = 0;
        run_formula_patterns();
        ASSERT_EQ(player().bank_base, 128);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int c = read_pixel(x, y);
                ASSERT_GE(c, 128) << x << ',' << y;
                const int mirror_x = x < 159 ? 318 - x : x, mirror_y = y < 99 ? 198 - y : y;
                ASSERT_EQ(c, read_pixel(mirror_x, y)) << x << ',' << y;
                ASSERT_EQ(c, read_pixel(x, mirror_y)) << x << ',' << y;
            }
    }
}

// From the generator's starting state the palette takes draws 1 to 3; draw 4 (0.28956) gives
// zoom (2 + 1) / 10 and draw 5 (0.30195) formula 5, |p^2 - q^2 + pq|. At the centre p = q =
// 0.01; at the corner p = 47.71, q = 29.71 and the formula gives 2811.02, 123 in the bank.
TEST_F(FormulaPatterns, RunTakesZoomThenFormulaFromTheDrawsAfterThePalette) {
    run_formula_patterns();
    ASSERT_EQ(player().bank_base, 128);
    EXPECT_EQ(read_pixel(159, 99), 128);
    EXPECT_EQ(read_pixel(0, 0), 128 + 123);
    EXPECT_EQ(read_pixel(318, 198), 128 + 123);
}

// Laid over the start screen: rows clear of the start texts stay mirror-symmetric.

}  // namespace
