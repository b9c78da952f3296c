// The effects as the player runs them: each the only weighted record of tavik.cfg, its work read
// back from the snapshot the run leaves.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "tavik/effect_runs.h"

namespace {

// One effect's run and what its picture must show. In the checked rows (all but skipped_from to
// skipped_to - 1, where the start texts may still stand) every colour passes colour_allowed and
// more than more_painted_than pixels are not 0; own_checks holds what only this effect shows.
struct EffectPicture {
    const char* name;
    SoleEffect effect;
    int run_ticks;
    bool (*colour_allowed)(int colour);
    int more_painted_than;
    int skipped_from = 0;
    int skipped_to = 0;
    void (*own_checks)(const PngImage& shot) = nullptr;
};

void PrintTo(const EffectPicture& picture, std::ostream* out) { *out << picture.name; }

bool black_or_upper_bank(int colour) { return colour == 0 || colour >= 128; }

// The path is drawn in colour 128 from the top-left corner; the newest corner, in colour 5, lies
// on an edge.
void one_marked_corner_on_an_edge(const PngImage& shot) {
    EXPECT_EQ(shot.index_at(0, 0), 128);
    int marks = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (shot.index_at(x, y) != 5) continue;
            ++marks;
            EXPECT_TRUE(x == 0 || x == 319 || y == 0 || y == 199) << x << "," << y;
        }
    EXPECT_EQ(marks, 1);
}

void bank_mirrored(const PngImage& shot) {
    for (int j = 0; j < 64; ++j) EXPECT_EQ(shot.palette.at(128 + j), shot.palette.at(255 - j)) << j;
}

// The top 56 rows mirror into the bottom ones about row 99 and left into right about column 159.
void mirrored_both_ways(const PngImage& shot) {
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 320; ++x) {
            const int c = shot.index_at(x, y);
            ASSERT_EQ(c, shot.index_at(x, 198 - y)) << x << ',' << y;
            ASSERT_EQ(c, shot.index_at(x < 159 ? 318 - x : x, y)) << x << ',' << y;
        }
}

// Over 64 frames every outline entry is rewritten, each component at most 62 of 63 (widened to
// 8 bits: 251); the generator's ramp had 63 at its top.
void outline_ramp_rewritten(const PngImage& shot) {
    for (int e = 0; e < 64; ++e)
        for (uint8_t component : shot.palette.at(128 + e)) EXPECT_LE(component, 251) << e;
}

const EffectPicture pictures[] = {
    {.name = "BouncingPath",
     .effect = {.index = 5, .clear_before = 20, .iter_min = 30000, .iter_highest = 30000},
     .run_ticks = 60,
     .colour_allowed = [](int colour) { return colour == 0 || colour == 128 || colour == 5; },
     .more_painted_than = 0,
     .own_checks = one_marked_corner_on_an_edge},
    {.name = "ColourBands",
     .effect = {.index = 6, .clear_before = 20, .iter_min = 1000, .iter_highest = 1000},
     .run_ticks = 60,
     .colour_allowed = black_or_upper_bank,
     .more_painted_than = 1000,
     .own_checks = bank_mirrored},
    {.name = "FormulaPatterns",
     .effect = {.index = 3, .pause_ticks = 60},
     .run_ticks = 280,
     .colour_allowed = [](int colour) { return colour < 128; },
     .more_painted_than = 320 * 56 / 2,
     .skipped_from = 56,
     .skipped_to = 200,
     .own_checks = mirrored_both_ways},
    {.name = "PulsingBoxes",
     .effect = {.index = 4, .iter_min = 5, .iter_highest = 5},
     .run_ticks = 70,
     .colour_allowed = [](int colour) { return colour < 64; },
     .more_painted_than = 320 * 128 / 4,
     .skipped_from = 56,
     .skipped_to = 128},
    // A disc covers about 12,500 pixels, a part of it at the least on the screen.
    {.name = "ShadedDiscs",
     .effect = {.index = 8, .clear_before = 20, .iter_min = 1000, .iter_highest = 1000},
     .run_ticks = 60,
     .colour_allowed = black_or_upper_bank,
     .more_painted_than = 3000},
    // Outlines take the lower half of the new bank.
    {.name = "WanderingBoxes",
     .effect = {.index = 7, .clear_before = 20, .iter_min = 1000, .iter_highest = 1000},
     .run_ticks = 120,
     .colour_allowed = [](int colour) { return colour == 0 || (colour >= 128 && colour <= 191); },
     .more_painted_than = 100,
     .own_checks = outline_ramp_rewritten},
};

class EffectPictureTest : public ::testing::TestWithParam<EffectPicture> {};

TEST_P(EffectPictureTest, PlayerDrawsInTheEffectsColoursOverTheScreen) {
    const EffectPicture& picture = GetParam();
    PngImage shot = run_sole_effect(picture.effect, picture.run_ticks);
    int painted = 0;
    for (int y = 0; y < 200; ++y) {
        if (y >= picture.skipped_from && y < picture.skipped_to) continue;
        for (int x = 0; x < 320; ++x) {
            const int colour = shot.index_at(x, y);
            ASSERT_TRUE(picture.colour_allowed(colour)) << x << "," << y << ": " << colour;
            painted += colour != 0;
        }
    }
    EXPECT_GT(painted, picture.more_painted_than);
    if (picture.own_checks) picture.own_checks(shot);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectPictureTest, ::testing::ValuesIn(pictures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExpandingRingsRun, PlayerCoversTheCentreLinesInTheNewBank) {
    SoleEffect effect;
    effect.index = 2;
    PngImage shot = run_sole_effect(effect, 226);
    // The start fill takes bank 128 and the effect bank 0, so no start text survives there.
    for (int r = 1; r <= 99; ++r) {
        EXPECT_LT(shot.index_at(160, 100 + r), 128) << r;
        EXPECT_LT(shot.index_at(160, 100 - r), 128) << r;
        EXPECT_LT(shot.index_at(160 + r, 100), 128) << r;
        EXPECT_LT(shot.index_at(160 - r, 100), 128) << r;
    }
}

TEST(RotatingRingsRun, PlayerSwirlsTheStartScreenWithoutLosingAPixel) {
    SoleEffect effect;
    effect.index = 9;
    effect.iter_min = effect.iter_highest = -1;  // no pass: the start screen stays
    PngImage still = run_sole_effect(effect, 40);
    effect.iter_min = effect.iter_highest = 1000;
    PngImage turned = run_sole_effect(effect, 40);

    std::array<int, 256> still_colours{}, turned_colours{};
    for (uint8_t pixel : still.pixels) ++still_colours[pixel];
    for (uint8_t pixel : turned.pixels) ++turned_colours[pixel];
    EXPECT_EQ(still_colours, turned_colours);
    EXPECT_GT(320 * 200 - still_colours[0], 0);  // the start screen has text to turn
    EXPECT_NE(still.pixels, turned.pixels);
    for (int y = 99; y <= 100; ++y)
        for (int x = 99; x <= 220; ++x) ASSERT_EQ(turned.index_at(x, y), still.index_at(x, y));
}

TEST(VoxelCubeRun, PlayerDrawsTheSingleCellCube) {
    SoleEffect effect;
    effect.index = 1;
    effect.iter_min = 1;
    effect.iter_highest = 1;
    PngImage shot = run_sole_effect(effect, 100);
    const int front = shot.index_at(158, 107);
    EXPECT_EQ(front % 128, 63);
    EXPECT_EQ(shot.index_at(153, 102), front);
    EXPECT_EQ(shot.index_at(163, 112), front);
    EXPECT_EQ(shot.index_at(168, 96), front - 16);
    EXPECT_EQ(shot.index_at(170, 105), front - 32);
}

}  // namespace
