#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_fixture.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effects/effects.h"
#include "tavik/effects/shaded_discs.h"
#include "tavik/state/player_state.h"

namespace {

class ShadedDiscs : public EffectTest<run_shaded_discs> {
protected:
    void run_with_discs(int16_t last_disc) { run_with_iterations(last_disc, run_shaded_discs); }
};

TEST_F(ShadedDiscs, CentreGainsSixtyThreeAndTheRimNothing) {
    fill_box(0, 0, 319, 199, 100);
    stamp_shaded_disc(160, 100);
    EXPECT_EQ(read_pixel(160, 100), 128 + 35);  // 163 MOD 128
    for (auto [x, y] : {std::pair{223, 100}, {97, 100}, {160, 37}, {160, 163}})
        EXPECT_EQ(read_pixel(x, y), 128 + 100) << x << "," << y;  // on the rim
    for (auto [x, y] : {std::pair{224, 100}, {96, 100}, {160, 36}, {160, 164}})
        EXPECT_EQ(read_pixel(x, y), 100) << x << "," << y;  // outside
    // Column 31 crosses row 100 at j = 0.155, where the cone stands 31.9996 high.
    EXPECT_EQ(read_pixel(191, 100), 128 + (100 + 32) % 128);
}

TEST_F(ShadedDiscs, ColumnsStartAtMinusHAndNeedNotBeSymmetric) {
    struct Case {
        int i;
        int first_row;  // offsets from cy of the column's first and last rows
        int last_row;
    };
    const Case cases[] = {
        {0, -63, 63}, {1, -63, 62}, {-1, -63, 62}, {10, -62, 62}, {63, 0, 0}, {-63, 0, 0},
    };
    stamp_shaded_disc(160, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        const int x = 160 + c.i;
        EXPECT_EQ(read_pixel(x, 100 + c.first_row - 1), 0);
        EXPECT_GE(read_pixel(x, 100 + c.first_row), 128);
        EXPECT_GE(read_pixel(x, 100 + c.last_row), 128);
        EXPECT_EQ(read_pixel(x, 100 + c.last_row + 1), 0);
    }
}

TEST_F(ShadedDiscs, DiscsOverTheEdgesDrawOnlyTheirPartOnTheScreen) {
    stamp_shaded_disc(-32, 100);
    EXPECT_GE(read_pixel(31, 100), 128);
    EXPECT_GE(read_pixel(0, 46), 128);  // column 32 starts at j = -54.27
    EXPECT_EQ(read_pixel(0, 45), 0);
    EXPECT_EQ(read_pixel(32, 100), 0);

    clear_screen();
    stamp_shaded_disc(160, 231);
    EXPECT_GE(read_pixel(160, 168), 128);
    EXPECT_GE(read_pixel(160, 199), 128);
    EXPECT_EQ(read_pixel(160, 167), 0);
}

TEST_F(ShadedDiscs, StampedDiscsAddUpWrappingInTheBank) {
    stamp_shaded_disc(160, 100);
    stamp_shaded_disc(160, 100);
    EXPECT_EQ(read_pixel(160, 100), 128 + (128 + 63 + 63) % 128);
    stamp_shaded_disc(160, 100);
    EXPECT_EQ(read_pixel(160, 100), 128 + (254 + 63) % 128);
}

// From the generator's starting state the palette takes draws 1 to 3 and the count draw 4;
// draws 5 and 6 (0.30195 and 0.77474) put the centre at (115 - 32, 204 - 32).
TEST_F(ShadedDiscs, RunDrawsPaletteCountThenTheCentre) {
    const uint64_t draws_before = machine.random_draws;
    run_with_discs(0);
    EXPECT_EQ(machine.random_draws - draws_before, 6u);
    ASSERT_EQ(player().bank_base, 0);
    EXPECT_EQ(read_pixel(83, 172), 63);
    EXPECT_EQ(read_pixel(83, 162), 53);  // ten rows above the centre
    EXPECT_EQ(read_pixel(93, 172), 53);  // ten columns right of it
    EXPECT_EQ(read_pixel(83 + 64, 172), 0);
    const auto one_disc = machine.pixels;

    clear_screen();
    stamp_shaded_disc(83, 172);
    EXPECT_TRUE(machine.pixels == one_disc);
}

}  // namespace
