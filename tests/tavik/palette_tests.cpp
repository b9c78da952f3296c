/*
 * Checks the colour ramp calculation and the three ways of filling a palette bank. A fill first
 * flips bank_base between 0 and 128, then writes entries of the new bank, and the ramp fills pause
 * at check points where a key can end the fill or the program. The fixture copies the palette
 * beforehand, so a test can show which entries a fill left alone.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/state/player_state.h"

namespace {

// Packs a colour with red in the lowest byte, so one comparison covers all three components: (63,
// 1, 1) gives 63 + 256 + 65536 = 65855.
int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

int32_t entry(int index) {
    const Rgb6& c = machine.palette[index];
    return rgb(c.red, c.green, c.blue);
}

class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_tavik();
        start_clock(true, 0.25 / pit_tick_rate_hz, 1);

        player().effect_count = 1;  // a table for the settings screen that M opens
        set_mode(ScreenMode::graphics_320x200);
        // Copied after the mode is set, so that a palette change made by the mode switch is not
        // taken for one made by the fill.
        before_ = machine.palette;
    }
    // Both ends are included.
    bool unchanged(int from, int to) {
        for (int i = from; i <= to; ++i)
            if (entry(i) != rgb(before_[i].red, before_[i].green, before_[i].blue)) return false;
        return true;
    }
    std::array<Rgb6, 256> before_{};
};

TEST(RampColour, LargestComponentRunsFullRangeOthersInProportion) {
    struct Case {
        int c0, c1, c2, j;
        int32_t colour;
    };
    // Fractions are dropped: for (10, 20, 40) at j = 63 the parts are 10 * 63 / 40 = 15.75 and 20
    // * 63 / 40 = 31.5, giving 15 and 31. At j = 32 a component of 1 beside 63 is about 0.51 and
    // becomes 0.
    const Case cases[] = {
        {63, 1, 1, 63, rgb(63, 1, 1)}, {63, 1, 1, 32, rgb(32, 0, 0)},
        {63, 1, 1, 62, rgb(62, 0, 0)}, {10, 20, 40, 63, rgb(15, 31, 63)},
        {10, 20, 40, 1, rgb(0, 0, 1)}, {10, 20, 40, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ramp_colour(c.c0, c.c1, c.c2, c.j), c.colour)
            << c.c0 << "," << c.c1 << "," << c.c2 << " j " << c.j;
}

TEST_F(PaletteTest, OneColourSetsOnlyTheNewBankBase) {
    generate_palette(PaletteFill::one_colour);
    EXPECT_EQ(player().bank_base, 128);
    const Rgb6& c = machine.palette[128];
    for (int component : {c.red, c.green, c.blue}) {
        EXPECT_GE(component, 1);
        EXPECT_LE(component, 63);
    }
    EXPECT_TRUE(unchanged(0, 127));
    EXPECT_TRUE(unchanged(129, 255));
    EXPECT_EQ(ticks_since_start(), 0);
    // A second fill flips back from 128 to 0, so two fills in a row use different banks.
    generate_palette(PaletteFill::one_colour);
    EXPECT_EQ(player().bank_base, 0);
}

TEST_F(PaletteTest, RampFillsTheBanksFirstHalfOverFifteenTicks) {
    generate_palette(PaletteFill::ramp);
    EXPECT_EQ(player().bank_base, 128);
    EXPECT_EQ(ticks_since_start(), 15);
    EXPECT_EQ(entry(128), 0);
    const Rgb6& top = machine.palette[128 + 63];
    EXPECT_EQ(std::max({top.red, top.green, top.blue}), 63);
    // No component may fall from one entry to the next, which holds for any random colour the ramp
    // is built on.
    for (int j = 1; j <= 63; ++j) {
        const Rgb6& a = machine.palette[128 + j - 1];
        const Rgb6& b = machine.palette[128 + j];
        EXPECT_TRUE(a.red <= b.red && a.green <= b.green && a.blue <= b.blue) << j;
    }
    EXPECT_TRUE(unchanged(0, 127));
    EXPECT_TRUE(unchanged(192, 255));
    // The last check point's target, one tick ahead, is left for the caller.
    EXPECT_NE(player().tick_target, no_tick_target);
    EXPECT_FALSE(tick_target_reached());
}

TEST_F(PaletteTest, MirroredRampMirrorsTheRampOverTheBank) {
    generate_palette(PaletteFill::mirrored_ramp);
    // The pairs run from 128 and 255 inwards to 191 and 192, so the bank is dark at both ends and
    // brightest at its middle.
    for (int j = 0; j <= 63; ++j) EXPECT_EQ(entry(128 + j), entry(128 + 127 - j)) << j;
    EXPECT_EQ(entry(128), 0);
    EXPECT_TRUE(unchanged(0, 127));
}

// A key that ends the fill leaves all 256 entries as they were, so the first check point comes
// before any visible change. The last case has M's character code in the scan byte with an ASCII
// byte of 0, and the fill goes on.
TEST_F(PaletteTest, KeysAtTheFirstCheckPoint) {
    struct Case {
        uint8_t ascii;
        uint8_t scan;
        bool fill_ends;
    };
    const Case cases[] = {
        {' ', 0x39, true},  {'M', 0x32, true}, {'m', 0x32, true},
        {'x', 0x2D, false}, {0, 'M', false},
    };
    for (const Case& c : cases) {
        set_mode(ScreenMode::graphics_320x200);
        // Put back to 0 so that every case expects the same flip to 128.
        player().bank_base = 0;
        push_key(c.ascii, c.scan);
        bool opens_settings = c.ascii == 'M' || c.ascii == 'm';
        if (opens_settings) push_key(13, 0x1C);  // Enter closes the settings screen
        generate_palette(PaletteFill::mirrored_ramp);
        EXPECT_EQ(player().bank_base, 128);  // flipped however the fill ends
        EXPECT_EQ(unchanged(0, 255), c.fill_ends) << int(c.ascii) << "/" << int(c.scan);
        if (!opens_settings) {
            EXPECT_FALSE(key_waiting());
        }
        clear_key_buffer();
    }
}

TEST_F(PaletteTest, EscAtACheckPointEndsTheProgram) {
    push_key(27, 0x01);
    EXPECT_THROW(generate_palette(PaletteFill::ramp), ProgramEnd);
    EXPECT_EQ(machine.mode, ScreenMode::text_80x25);
    // The flip comes before the first key check, so it stands even when Esc throws out of the
    // fill.
    EXPECT_EQ(player().bank_base, 128);
}

}  // namespace
