/*
 * Checks a cube built of small cells at two levels: the pixels a whole run leaves on the screen,
 * and the cell array behind them. The array has `edge` cells per axis; with M = edge - 1,
 * large_cell_filled folds a larger cube of 2M + 1 cells per axis onto it. Tests of the pattern
 * seed or reset the random generator first, because the strokes draw from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_fixture.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effects/effects.h"
#include "tavik/effects/voxel_cube.h"
#include "tavik/state/player_state.h"

namespace {

class VoxelCube : public EffectTest<run_voxel_cube, 0> {
protected:
    void set_edge(int16_t n) { set_iterations(n); }
    // The strokes come first because copy_walls repeats what they left on one wall on the other
    // two; in the opposite order those walls would miss them.
    CellArray pattern(int16_t edge) {
        CellArray cells = make_cell_array(edge);
        scatter_strokes(cells);
        copy_walls(cells);
        return cells;
    }
};

TEST_F(VoxelCube, EdgeOfOneDrawsOneShadedCubeInTheMiddle) {
    set_edge(1);
    run_voxel_cube();
    const int bank = player().bank_base;
    ASSERT_EQ(bank, 128);
    // The bounds start inside out, so the first lit pixel sets all four, and a blank screen fails
    // the checks below.
    int left = 320, right = -1, top = 200, bottom = -1;
    std::set<int> colours;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (int c = read_pixel(x, y); c != 0) {
                colours.insert(c);
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // Columns 153 to 170 are 18 pixels: the 11 of the front face plus a 7-pixel shift for depth.
    // Rows 95 to 112 divide the same way.
    EXPECT_EQ(left, 153);
    EXPECT_EQ(right, 170);
    EXPECT_EQ(top, 95);
    EXPECT_EQ(bottom, 112);
    EXPECT_EQ(colours, (std::set<int>{bank + 31, bank + 47, bank + 63}));
    for (int y = 102; y <= 112; ++y)
        for (int x = 153; x <= 163; ++x) ASSERT_EQ(read_pixel(x, y), bank + 63) << x << ',' << y;
    EXPECT_EQ(read_pixel(168, 96), bank + 47);   // top face
    EXPECT_EQ(read_pixel(170, 105), bank + 31);  // right face
    EXPECT_EQ(read_pixel(170, 95), bank + 47);   // the top-right edge takes the top colour
}

TEST_F(VoxelCube, EdgeOutsideOneToTwentyFiveIsSubscriptOutOfRange) {
    for (int16_t n : {0, -2, 26, 300}) {
        SCOPED_TRACE(n);
        set_edge(n);
        player().bank_base = 0;
        EXPECT_THROW(run_voxel_cube(), ProgramEnd);
        EXPECT_EQ(last_error_report().substr(0, 22), "Subscript out of range");
        EXPECT_EQ(player().bank_base, 0) << "the stop comes before the palette";
    }
    // The largest accepted edge gives 15625 cells.
    EXPECT_EQ(make_cell_array(25).cells.size(), 25u * 25u * 25u);
}

// With N = 2 every random coordinate is 0: two strokes (nine draws) fill only A(0, 0, 0), and
// the fold turns it into the eight corners of the large cube.
TEST_F(VoxelCube, EdgeOfTwoFillsTheEightCorners) {
    reset_random();
    for (int i = 0; i < 9; ++i) random_unit();
    // This tenth value marks the generator's position: getting it again after pattern(2) shows
    // that building the cells used nine draws.
    const float after_strokes = random_unit();
    reset_random();
    CellArray cells = pattern(2);
    EXPECT_EQ(random_unit(), after_strokes);
    for (int a = 0; a <= 2; ++a)
        for (int b = 0; b <= 2; ++b)
            for (int h = 0; h <= 2; ++h)
                EXPECT_EQ(large_cell_filled(cells, a, b, h), a != 1 && b != 1 && h != 1)
                    << a << b << h;
}

// The strokes never reach index M, so each outer face shows a cross-shaped gap through its
// centre, and no cell inside the large cube is ever filled.
TEST_F(VoxelCube, OnlyOuterFacesAreFilledAndEachHasACrossShapedGap) {
    constexpr int16_t edge = 6;
    constexpr int m = edge - 1;
    for (double seed : {0.0, 1.5, 4711.25, 86399.99}) {
        SCOPED_TRACE(seed);
        seed_random(seed);
        CellArray cells = pattern(edge);
        for (int k = 0; k < edge; ++k)
            for (int j = 0; j < edge; ++j) {
                EXPECT_EQ(cells.at(0, j, k), cells.at(k, j, 0));
                // At k = 0 this would compare A(0, 0, j) with A(0, j, 0), but the check above ties
                // A(0, 0, j) to A(j, 0, 0), and random strokes need not make those two edges
                // alike.
                if (k > 0) {
                    EXPECT_EQ(cells.at(k, 0, j), cells.at(k, j, 0));
                }
            }
        int filled = 0;
        auto outer = [](int t) { return t == 0 || t == 2 * m; };
        for (int a = 0; a <= 2 * m; ++a)
            for (int b = 0; b <= 2 * m; ++b)
                for (int h = 0; h <= 2 * m; ++h) {
                    if (!large_cell_filled(cells, a, b, h)) continue;
                    ++filled;
                    ASSERT_TRUE(outer(a) || outer(b) || outer(h)) << a << ',' << b << ',' << h;
                    // Front and back, top and bottom, left and right.
                    EXPECT_TRUE(!outer(a) || (b != m && h != m)) << a << ',' << b << ',' << h;
                    EXPECT_TRUE(!outer(h) || (a != m && b != m)) << a << ',' << b << ',' << h;
                    EXPECT_TRUE(!outer(b) || (a != m && h != m)) << a << ',' << b << ',' << h;
                }
        // With nothing filled, the loop would skip every cell and pass without testing anything.
        EXPECT_GT(filled, 0);
    }
}

}  // namespace
