/*
 * Tests the player's shell: centred text, the start screen, one pass of run_effect and the way
 * out. A pass may clear the screen before and after the effect, by chances out of 20, and each
 * clear flips the palette bank, which lets the tests count clears. Most tests use an index that
 * has a record but no effect, so that clears, pauses and key checks are seen without any drawing.
 * Pacing is off by default, and the pause test switches it on where it measures ticks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/config/language.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effect_kit/quit.h"
#include "tavik/effects/effects.h"
#include "tavik/shell/player.h"
#include "tavik/state/player_state.h"

namespace {

// Record 13 belongs to effect index 12, which names no effect.
constexpr int16_t index_without_effect = 12;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_tavik();
        start_clock(true, 0.25 / pit_tick_rate_hz, 1);

        // Index 12 uses record 13, so the table must reach that far.
        player().effect_count = 13;
        player().free_running = 1;
        set_mode(ScreenMode::graphics_320x200);
    }
};

// Column c of the screen is at position c - 1 of the result.
std::string row_text(int row) {
    std::string text;
    for (int column = 1; column <= machine.text_columns; ++column)
        text += static_cast<char>(text_cell(row, column).character);
    return text;
}

TEST_F(PlayerTest, PrintCentredStartsAtTwentyOneMinusHalfTheLength) {
    struct Case {
        size_t length;
        size_t column;
    };
    // Half the length is rounded down, so 20 and 21 characters both start in column 21 - 10 = 11.
    // An empty text prints nothing but still moves the cursor to the next row.
    for (Case c : {Case{20, 11}, Case{21, 11}, Case{40, 1}, Case{1, 21}, Case{0, 21}}) {
        // Clears the previous case's text, which would otherwise be counted too when 1 character
        // follows 40.
        set_mode(ScreenMode::graphics_320x200);
        player().screen_texts[12] = std::string(c.length, 'x');
        print_centred(5, 12, 160);
        std::string row = row_text(5);
        EXPECT_EQ(row.find('x'), c.length == 0 ? std::string::npos : c.column - 1) << c.length;
        EXPECT_EQ(std::count(row.begin(), row.end(), 'x'), static_cast<long>(c.length));
        EXPECT_EQ(machine.cursor_row, 6);
        EXPECT_EQ(machine.cursor_column, 1);
    }
}

TEST_F(PlayerTest, StartScreenPutsTextsTwelveToNineteenOnRowsEightToFifteen) {
    for (int i = 12; i <= 19; ++i) player().screen_texts[i] = "T" + std::to_string(i);
    show_start_screen();
    for (int row = 8; row <= 15; ++row) {
        // Three characters start in column 21 - 1 = 20, which is position 19 of the row.
        EXPECT_EQ(row_text(row).substr(19, 3), "T" + std::to_string(row + 4)) << row;
        // Every glyph pixel of the row is in colour 4 * row + 128.
        int lit = 0;
        for (int y = (row - 1) * 8; y < row * 8; ++y)
            for (int x = 0; x < 320; ++x) {
                int colour = machine.pixels[y * 320 + x];
                if (colour == 0) continue;
                EXPECT_EQ(colour, 4 * row + 128) << row;
                ++lit;
            }
        // Without this a row with no glyphs at all would pass, as the loop skips colour 0.
        EXPECT_GT(lit, 0) << row;
    }
}

TEST_F(PlayerTest, ClearChancesOfZeroAndTwenty) {
    struct Case {
        int16_t before;
        int16_t after;
        int flips;  // generate_palette(0) calls, one per clear
    };
    // Chances of 0 and 20 leave nothing to luck: 0 does not clear and 20 does. Two clears bring
    // the bank back to 0, as no clear does, so the plotted pixel is needed to tell {20, 20} from
    // {0, 0}.
    for (Case c : {Case{0, 0, 0}, Case{20, 0, 1}, Case{0, 20, 1}, Case{20, 20, 2}}) {
        set_mode(ScreenMode::graphics_320x200);
        player().bank_base = 0;
        player().effect_table[13].clear_before = c.before;
        player().effect_table[13].clear_after = c.after;
        plot(5, 5, 77);
        run_effect(index_without_effect);
        EXPECT_EQ(read_pixel(5, 5), c.flips == 0 ? 77 : 0) << c.before << "/" << c.after;
        EXPECT_EQ(player().bank_base, c.flips % 2 == 1 ? 128 : 0) << c.before << "/" << c.after;
    }
}

TEST_F(PlayerTest, HalfChanceClearsAboutHalfThePasses) {
    // Just the before-chance is set, because a second clear in the same pass would flip the bank
    // back and hide the first.
    player().effect_table[13].clear_before = 10;
    int clears = 0;
    for (int pass = 0; pass < 400; ++pass) {
        int16_t bank = player().bank_base;
        run_effect(index_without_effect);
        clears += player().bank_base != bank;
    }
    // A chance of 10 in 20 gives 200 clears on average over 400 passes with a standard deviation
    // of 10, so both limits lie five deviations away.
    EXPECT_GT(clears, 150);
    EXPECT_LT(clears, 250);
}

TEST_F(PlayerTest, PauseThenATickOfKeyChecksWhenNoEffectRuns) {
    struct Case {
        int16_t pause;
        int16_t free;
        int64_t ticks;
    };
    // The pass takes the pause plus one tick, so 18 gives 19, and free running brings even a pause
    // of 60 down to 0.
    for (Case c : {Case{0, 0, 1}, Case{18, 0, 19}, Case{60, 0, 61}, Case{60, 1, 0}}) {
        // Restarted for each case so that ticks_since_start measures this pass alone.
        start_clock(true, 0.25 / pit_tick_rate_hz, 1);
        player().pause_ticks = c.pause;
        player().free_running = c.free;
        run_effect(index_without_effect);
        EXPECT_EQ(ticks_since_start(), c.ticks) << c.pause << " free " << c.free;
    }
}

TEST_F(PlayerTest, KeysStillWorkWhenNoEffectRuns) {
    // A pass with no record at all: nothing clears, and Space or Esc still act.
    push_key(' ', 0x39);
    // Index -1 stands for record 0. With free running the pass takes no ticks, yet it still takes
    // the key.
    run_effect(-1);
    EXPECT_FALSE(key_waiting());
    push_key(27, 0x01);
    EXPECT_THROW(run_effect(index_without_effect), ProgramEnd);
    EXPECT_EQ(machine.mode, ScreenMode::text_80x25);
}

// Every row of the effect list is found by its record, and effect index record - 1 runs that
// row's entry with that record: the picture equals the entry's own run from the same start,
// after the one random draw the before-chance takes.
TEST_F(PlayerTest, EachIndexRunsTheEffectOfItsRecord) {
    // A patterned screen, so that an effect that only moves pixels shows too.
    auto start = [this](const EffectEntry& effect) {
        // Runs the fixture's set-up again so that both runs begin alike; the comparison also
        // relies on the random numbers starting at the same place.
        SetUp();
        EffectRecord& record = player().effect_table[effect.record];
        record.iter_min = 2;
        record.iter_span = 0;
        record.iter_scale = 1;
        record.iter_cap = 2;
        // Neighbours differ by 7 across and 13 down, modulo 256, so moving pixels by a step
        // changes the picture.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) plot(x, y, (x * 7 + y * 13) % 256);
        return machine.pixels;
    };
    for (const EffectEntry& effect : effect_list) {
        SCOPED_TRACE(std::string(effect.name));
        // Compares addresses: the lookup must return the list's own entry, not a copy.
        EXPECT_EQ(effect_with_record(effect.record), &effect);
        const auto pattern = start(effect);
        run_effect(static_cast<int16_t>(effect.record - 1));
        EXPECT_EQ(player().effect_record, effect.record);
        const auto dispatched = machine.pixels;
        start(effect);
        random_unit();
        // run_effect sets this itself, so the direct call has to do it by hand for the effect to
        // use the same record.
        player().effect_record = effect.record;
        effect.run();
        EXPECT_TRUE(machine.pixels == dispatched);
        // Guards against a match between two runs that both drew nothing.
        EXPECT_FALSE(dispatched == pattern);
    }
    EXPECT_EQ(effect_with_record(0), nullptr);
    EXPECT_EQ(effect_with_record(index_without_effect + 1), nullptr);
}

TEST_F(PlayerTest, QuitPlayerEndsInTheTextMode) {
    try {
        quit_player();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    // Checked after the catch, since the mode switch must outlast the exception that ends the
    // program.
    EXPECT_EQ(machine.mode, ScreenMode::text_80x25);
    EXPECT_EQ(machine.text_columns, 80);
    EXPECT_EQ(machine.text_rows, 25);
}

}  // namespace
