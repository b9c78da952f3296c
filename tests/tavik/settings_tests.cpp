#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_channels.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "support/temp_dir.h"
#include "tavik/config/effect_table.h"
#include "tavik/config/language.h"
#include "tavik/settings/settings_screen.h"
#include "tavik/state/player_state.h"

namespace {

// Keys as --keys names them: a named key or one character.
void push_named_key(const std::string& key) {
    if (key == "Left")
        push_key(0, 'K');
    else if (key == "Right")
        push_key(0, 'M');
    else if (key == "Up")
        push_key(0, 'H');
    else if (key == "Down")
        push_key(0, 'P');
    else if (key == "Enter")
        push_key(13, 0x1C);
    else if (key == "Esc")
        push_key(27, 0x01);
    else if (key == "Space")
        push_key(' ', 0x39);
    else
        push_key(static_cast<uint8_t>(key[0]), 0);
}

void push_keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) push_named_key(key);
}

std::string row_text(int row) {
    std::string text;
    for (int column = 1; column <= machine.text_columns; ++column)
        text += static_cast<char>(text_cell(row, column).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

int colour_at(int row, int column) { return text_cell(row, column).attribute & 0x0F; }

std::string padded(const std::string& text, size_t length) {
    std::string result = text;
    result.resize(length, ' ');
    return result;
}

// Each case runs in a fresh folder, since S writes tavik.cfg to the current directory.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_tavik();
        for (int i = 0; i < screen_text_count; ++i)
            player().screen_texts[i] = "text " + std::to_string(i);
        player().screen_texts[20] = "Free: no yes ";
        set_records(3);
    }
    void TearDown() override { close_all_files(); }

    // n records named "Record k", every one with an iteration range of 0 to 5.
    static void set_records(int n) {
        player().effect_count = static_cast<int16_t>(n);
        for (int k = 1; k <= n; ++k) {
            EffectRecord& r = player().effect_table[k];
            r.name = padded("Record " + std::to_string(k), 20);
            r.description = padded("about " + std::to_string(k), 15);
            r.weight = 1;
            r.iter_min = 0;
            r.iter_span = 5;
            r.iter_scale = 1;
            r.iter_cap = 10;
        }
    }

    // Runs the screen through the keys and closes it with Enter.
    static void run_keys(std::vector<std::string> keys) {
        keys.push_back("Enter");
        push_keys(keys);
        run_settings_screen();
    }

    // Runs the screen through the keys, then stops it with a save that must fail (tavik.cfg is a
    // folder), which leaves the screen as it was drawn after the last key.
    void screen_after(std::vector<std::string> keys) {
        std::filesystem::create_directory(folder_ / "tavik.cfg");
        keys.push_back("S");
        push_keys(keys);
        EXPECT_THROW(run_settings_screen(), ProgramEnd);
        std::filesystem::remove(folder_ / "tavik.cfg");
        close_all_files();
    }

    TempDir folder_;
    InFolder in_folder_{folder_.path()};
};

TEST(FormatField5, SignPositionDigitsAndBlanksToFive) {
    struct Case {
        float x;
        std::string text;
    };
    const Case cases[] = {
        {-1, "     "},
        {7, " 7   "},
        {-5, "-5   "},
        {0, " 0   "},
        {9999, " 9999"},
        {-9999, "-9999"},
        {-2, "-2   "},
        // Wider values are given whole rather than cut to a wrong number.
        {13500, " 13500"},
        {-32768, "-32768"},
        {1073741824.0f, " 1073741824"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_field5(c.x), c.text) << c.x;
}

TEST_F(SettingsTest, OpeningHighlightsTheBeforeClearOfRecordOne) {
    player().selected_row = 3;
    player().selected_column = 4;
    screen_after({});
    EXPECT_EQ(player().selected_row, 1);
    EXPECT_EQ(player().selected_column, 1);
    EXPECT_EQ(row_text(1), "text 0");
    EXPECT_EQ(colour_at(1, 1), 11);
    // Record 1's "0%" in columns 26-27 is white; every other cell of the table is blue.
    for (int row = 2; row <= 4; ++row)
        for (int column = 1; column <= 60; ++column)
            EXPECT_EQ(colour_at(row, column), row == 2 && (column == 26 || column == 27) ? 15 : 9)
                << row << "," << column;
    EXPECT_EQ(colour_at(5, 24), 11);  // line under the table
    EXPECT_EQ(colour_at(6, 1), 12);   // pause
    EXPECT_EQ(colour_at(7, 1), 12);   // free running
    EXPECT_EQ(colour_at(8, 1), 13);   // first help line
    EXPECT_EQ(colour_at(16, 1), 13);  // last help line
}

TEST_F(SettingsTest, HighlightFollowsTheSelectedCell) {
    screen_after({"Down", "Left", "Left"});  // record 2, column 4: columns 56-60
    EXPECT_EQ(colour_at(3, 56), 15);
    EXPECT_EQ(colour_at(3, 60), 15);
    EXPECT_EQ(colour_at(3, 55), 9);
    EXPECT_EQ(colour_at(2, 56), 9);
    EXPECT_EQ(colour_at(2, 26), 9);
}

TEST_F(SettingsTest, PauseShownInSecondsCutToHundredths) {
    struct Case {
        int16_t ticks;
        std::string shown;
    };
    for (const Case& c :
         {Case{0, " 0"}, Case{1, " .05"}, Case{9, " .5"}, Case{18, " 1"}, Case{60, " 3.33"}}) {
        player().pause_ticks = c.ticks;
        screen_after({});
        EXPECT_EQ(row_text(6), "text 2" + c.shown) << c.ticks;
    }
}

TEST_F(SettingsTest, RedrawOverwritesWithoutErasing) {
    // From 1.05 seconds down to 1 and from "yes" to "no": the blanks after the number and after
    // the word clear what the longer earlier text left.
    player().pause_ticks = 19;
    player().screen_texts[20] = "Free running: no yes ";
    player().free_running = 1;
    screen_after({"/", "Space"});
    EXPECT_EQ(row_text(6), "text 2 1");
    EXPECT_EQ(row_text(7), "Free running: no");
    EXPECT_EQ(player().pause_ticks, 18);
    EXPECT_EQ(player().free_running, 0);
}

TEST_F(SettingsTest, FreeRunningLineShowsTheWordOfTheSwitch) {
    struct Case {
        std::string text;
        int16_t free;
        std::string shown;
    };
    const Case cases[] = {
        {"Continuous:offon  ", 0, "Continuous:off"},
        {"Continuous:offon  ", 1, "Continuous:on"},
        {"no yes ", 0, "no"},
        {"no yes ", 1, "yes"},
        // Too short for a label and two words: the part the word's positions cover.
        {"abcde", 0, "a"},
        {"abcde", 1, "bcde"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        player().screen_texts[20] = c.text;
        player().free_running = c.free;
        screen_after({});
        EXPECT_EQ(row_text(7), c.shown) << c.text << " / " << c.free;
        EXPECT_EQ(row_text(8), "text 3") << c.text;
    }
}

TEST_F(SettingsTest, CellsShowPercentsBlanksAndProducts) {
    player().effect_table[1].clear_before = 20;
    player().effect_table[1].clear_after = 0;
    player().effect_table[1].iter_min = -1;  // blank, blank
    player().effect_table[1].iter_span = 0;
    player().effect_table[2].iter_min = -1;  // -1 x 5 is -5, not blank; (-1 + 5) x 5 = 20
    player().effect_table[2].iter_span = 5;
    player().effect_table[2].iter_scale = 5;
    player().effect_table[3].weight = -1;  // a weight of -1 is blank too
    player().effect_table[3].iter_min = 2;
    player().effect_table[3].iter_span = 3;
    player().effect_table[3].iter_scale = 10;
    screen_after({});
    EXPECT_EQ(row_text(2), "Record 1             1   100% 0%   about 1");
    EXPECT_EQ(row_text(3), "Record 2             1   0%   0%   about 2        -5    20");
    EXPECT_EQ(row_text(4), "Record 3                 0%   0%   about 3         20   50");
    EXPECT_EQ(row_text(5), "                       text 1");
}

TEST_F(SettingsTest, WideValuesKeepEveryRowInPlace) {
    EffectRecord& r = player().effect_table[1];
    r.weight = -32768;
    r.clear_before = 7000;   // 35000%: past the tab to column 31
    r.clear_after = -32768;  // -163840%: past the tab to column 36
    r.iter_min = 30000;
    r.iter_span = 0;
    r.iter_scale = 30000;
    player().effect_table[2].iter_min = 45;  // 4500 and 10000, lowered to 9900 below
    player().effect_table[2].iter_span = 55;
    player().effect_table[2].iter_scale = 100;
    player().effect_table[2].iter_cap = 200;
    screen_after({"Down", "Left", "Left", "-"});
    EXPECT_EQ(row_text(2),
              "Record 1            -3276835000%-163840%about 1         900000000 900000000");
    EXPECT_EQ(row_text(3), "Record 2             1   0%   0%   about 2         4500 9900");
    EXPECT_EQ(row_text(4), "Record 3             1   0%   0%   about 3         0    5");
    EXPECT_EQ(row_text(5), "                       text 1");
}

TEST_F(SettingsTest, MoreRecordsThanFitStopTheLayoutAtTheLastRow) {
    set_records(20);
    screen_after({"Up"});
    EXPECT_EQ(row_text(1), "text 0");  // nothing scrolled
    EXPECT_EQ(row_text(21).substr(0, 9), "Record 20");
    EXPECT_EQ(row_text(22), "                       text 1");
    EXPECT_EQ(row_text(24), "Free: no");
    EXPECT_EQ(row_text(25), "text 3");
    EXPECT_EQ(player().selected_row, 20);
}

TEST_F(SettingsTest, ArrowsWrapAndTheSkipRuleStepsOverRecordsWithoutCounts) {
    struct Case {
        std::vector<int> without_counts;  // records with iter_min -1, of 10
        std::vector<std::string> keys;
        int16_t row;
        int16_t column;
    };
    const Case cases[] = {
        {{}, {"Left"}, 1, 0},
        {{}, {"Left", "Left"}, 1, 4},  // 0 wraps to 4
        {{}, {"Right", "Right", "Right"}, 1, 4},
        {{}, {"Right", "Right", "Right", "Right"}, 1, 0},     // 4 wraps to 0
        {{}, {"Up"}, 10, 1},                                  // 1 wraps to 10
        {{}, {"Up", "Down"}, 1, 1},                           // 10 wraps to 1
        {{}, {"Down", "Down", "x"}, 3, 1},                    // other keys leave the highlight
        {{1, 3, 4}, {"Right", "Right"}, 2, 3},                // record 1 has no count
        {{1, 3, 4}, {"Right", "Right", "Down"}, 5, 3},        // Down from 2 lands on 5
        {{1, 3, 4}, {"Up", "Right", "Right", "Down"}, 2, 3},  // Down from 10 lands on 2
        {{1, 3, 4}, {"Right", "Right", "Down", "Up"}, 5, 3},  // Up from 5 comes back to 5
        {{1, 3, 4}, {"Down", "Down"}, 3, 1},                  // other columns keep the row
        {{9},
         {"Left", "Left", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"},
         10,
         4},
        // No record has a count: the highlight steps over columns 3 and 4 instead of hanging.
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {"Right", "Right"}, 1, 0},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {"Left", "Left"}, 1, 2},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {"Right", "Right", "Down", "+"}, 2, 0},
    };
    for (const Case& c : cases) {
        set_records(10);
        for (int k : c.without_counts) player().effect_table[k].iter_min = -1;
        run_keys(c.keys);
        EXPECT_EQ(player().selected_row, c.row) << ::testing::PrintToString(c.keys);
        EXPECT_EQ(player().selected_column, c.column) << ::testing::PrintToString(c.keys);
    }
}

TEST_F(SettingsTest, NoRecordsAtAll) {
    player().effect_count = 0;
    run_keys({"Down", "Up", "Right", "Right", "+", "-"});
    EXPECT_EQ(player().selected_row, 1);
    EXPECT_EQ(player().selected_column, 0);
    EXPECT_EQ(machine.mode, ScreenMode::graphics_320x200);
}

TEST_F(SettingsTest, ValueChangesStayWithinTheirBounds) {
    struct Case {
        std::vector<std::string> keys;  // to the column, then the change
        EffectRecord before;            // only the numbers are set
        EffectRecord after;
    };
    auto rec = [](int16_t weight, int16_t before, int16_t after, int16_t min, int16_t span,
                  int16_t cap) {
        EffectRecord r;
        r.weight = weight;
        r.clear_before = before;
        r.clear_after = after;
        r.iter_min = min;
        r.iter_span = span;
        r.iter_scale = 10;
        r.iter_cap = cap;
        return r;
    };
    const Case cases[] = {
        {{"Left", "+"}, rec(48, 0, 0, 0, 0, 9), rec(49, 0, 0, 0, 0, 9)},
        {{"Left", "+"}, rec(49, 0, 0, 0, 0, 9), rec(49, 0, 0, 0, 0, 9)},
        {{"Left", "-"}, rec(0, 0, 0, 0, 0, 9), rec(0, 0, 0, 0, 0, 9)},
        {{"Left", "-"}, rec(60, 0, 0, 0, 0, 9), rec(60, 0, 0, 0, 0, 9)},  // 59 is still too high
        {{"+"}, rec(1, 19, 0, 0, 0, 9), rec(1, 20, 0, 0, 0, 9)},
        {{"+"}, rec(1, 20, 0, 0, 0, 9), rec(1, 20, 0, 0, 0, 9)},
        {{"-"}, rec(1, 0, 0, 0, 0, 9), rec(1, 0, 0, 0, 0, 9)},
        {{"Right", "+"}, rec(1, 0, 20, 0, 0, 9), rec(1, 0, 20, 0, 0, 9)},
        {{"Right", "-"}, rec(1, 0, 1, 0, 0, 9), rec(1, 0, 0, 0, 0, 9)},
        {{"Right", "Right", "+"}, rec(1, 0, 0, 2, 3, 9), rec(1, 0, 0, 3, 2, 9)},
        {{"Right", "Right", "+"}, rec(1, 0, 0, 5, 0, 9), rec(1, 0, 0, 5, 0, 9)},
        {{"Right", "Right", "-"}, rec(1, 0, 0, 0, 4, 9), rec(1, 0, 0, 0, 4, 9)},
        {{"Right", "Right", "-"}, rec(1, 0, 0, 2, 3, 9), rec(1, 0, 0, 1, 4, 9)},
        {{"Left", "Left", "+"}, rec(1, 0, 0, 2, 3, 5), rec(1, 0, 0, 2, 3, 5)},
        {{"Left", "Left", "+"}, rec(1, 0, 0, 2, 3, 8), rec(1, 0, 0, 2, 4, 8)},
        {{"Left", "Left", "-"}, rec(1, 0, 0, 2, 0, 8), rec(1, 0, 0, 2, 0, 8)},
        {{"Left", "Left", "+"}, rec(1, 0, 0, -2, 32767, 32767), rec(1, 0, 0, -2, 32767, 32767)},
    };
    for (const Case& c : cases) {
        player().effect_table[1] = c.before;
        run_keys(c.keys);
        const EffectRecord& r = player().effect_table[1];
        std::string where = ::testing::PrintToString(c.keys);
        EXPECT_EQ(r.weight, c.after.weight) << where;
        EXPECT_EQ(r.clear_before, c.after.clear_before) << where;
        EXPECT_EQ(r.clear_after, c.after.clear_after) << where;
        EXPECT_EQ(r.iter_min, c.after.iter_min) << where;
        EXPECT_EQ(r.iter_span, c.after.iter_span) << where;
    }
}

// A weight the loader allowed above what + reaches leaves less room for the others: + stops where
// the sum would pass the weighted list, so a save loads again.
TEST_F(SettingsTest, WeightsStopWhereTheSavedTableWouldNotLoad) {
    set_records(20);
    for (int k = 1; k <= 20; ++k) player().effect_table[k].weight = k == 1 ? 990 : 0;
    player().effect_table[3].weight = -4;  // counts as none, and + cannot raise it
    // Each opening starts on row 1, column 1; the key buffer holds 15 keys.
    auto raise_row = [](int row, int times, std::vector<std::string> after) {
        std::vector<std::string> keys = {"Left"};
        keys.insert(keys.end(), row - 1, "Down");
        keys.insert(keys.end(), times, "+");
        keys.insert(keys.end(), after.begin(), after.end());
        run_keys(keys);
    };
    raise_row(2, 10, {});
    raise_row(3, 2, {});
    raise_row(4, 3, {"S"});
    EXPECT_EQ(player().effect_table[2].weight, 10);
    EXPECT_EQ(player().effect_table[3].weight, -4);
    EXPECT_EQ(player().effect_table[4].weight, 1);
    EXPECT_EQ(positive_weight_sum(), weighted_list_size);
    EXPECT_NO_THROW(load_configuration());
    EXPECT_EQ(positive_weight_sum(), weighted_list_size);
}

TEST_F(SettingsTest, PauseKeysStayWithinZeroToSixty) {
    struct Case {
        int16_t before;
        std::string key;
        int16_t after;
    };
    for (Case c : {Case{0, "/", 0}, Case{60, "*", 60}, Case{18, "*", 19}, Case{18, "/", 17},
                   Case{99, "/", 99}}) {
        player().pause_ticks = c.before;
        run_keys({c.key});
        EXPECT_EQ(player().pause_ticks, c.after) << c.before << " " << c.key;
    }
}

TEST_F(SettingsTest, SaveWritesThatMomentAndEnterRebuildsTheList) {
    build_weighted_list();
    ASSERT_EQ(player().weighted_count, 3);
    run_keys({"Left", "+", "Space", "s", "+", "*"});
    EXPECT_EQ(read_whole_file(folder_ / "tavik.cfg"),
              "3,0,1\r\n2,0,0,0,5,1,10\r\n1,0,0,0,5,1,10\r\n1,0,0,0,5,1,10\r\n");
    EXPECT_EQ(player().effect_table[1].weight, 3);
    EXPECT_EQ(player().pause_ticks, 1);
    EXPECT_EQ(player().weighted_count, 5);
    EXPECT_EQ(machine.mode, ScreenMode::graphics_320x200);
}

TEST_F(SettingsTest, EscChoosesTheEndWithoutRebuildingTheList) {
    build_weighted_list();
    push_keys({"Left", "+", "S", "Esc", "Enter"});
    EXPECT_EQ(run_settings_screen(), SettingsChoice::end_program);
    EXPECT_TRUE(key_waiting());             // nothing after Esc is read
    EXPECT_EQ(player().weighted_count, 3);  // the saved weight counts only after Enter
    EXPECT_EQ(read_whole_file(folder_ / "tavik.cfg").substr(0, 9), "3,0,0\r\n2,");
    EXPECT_EQ(machine.mode, ScreenMode::text_80x25);
}

TEST_F(SettingsTest, EnterChoosesTheEffects) {
    push_keys({"Enter"});
    EXPECT_EQ(run_settings_screen(), SettingsChoice::back_to_effects);
    EXPECT_EQ(machine.mode, ScreenMode::graphics_320x200);
}

}  // namespace
