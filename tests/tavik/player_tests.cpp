/*
 * Tests the player at two levels. The first half calls print_centred, show_start_screen,
 * run_effect and quit_player directly and reads the result from the machine's cells, pixels, mode
 * and clock. An index that names no effect leaves run_effect with just its clears, pause and key
 * checks, so these can be measured alone. The second half starts the built program in a temporary
 * folder, with a tavik.cfg where the test needs one, and judges it by exit status, output, text
 * dump and snapshot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "tavik/config/effect_table.h"
#include "tavik/config/language.h"
#include "tavik/shell/pacing.h"
#include "tavik/shell/palette.h"
#include "tavik/shell/player.h"
#include "tavik/shell/player_state.h"

namespace {

// Record 13 belongs to effect index 12, which names no effect.
constexpr int16_t index_without_effect = 12;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        start_clock(true, 0.25 / pit_tick_rate_hz, 1);
        reset_player();
        player().effect_count = 13;
        // Free running makes each wait return at once, so tests that are not about timing need no
        // ticks.
        player().free_running = 1;
        set_mode(ScreenMode::graphics_320x200);
    }
};

// Cells count from 1 and the string from 0, so column c of the screen is position c - 1 of the
// result.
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
    // A full row of 40 starts in column 1.
    for (Case c : {Case{20, 11}, Case{21, 11}, Case{40, 1}, Case{1, 21}, Case{0, 21}}) {
        set_mode(ScreenMode::graphics_320x200);
        player().screen_texts[12] = std::string(c.length, 'x');
        print_centred(5, 12, 160);
        std::string row = row_text(5);
        EXPECT_EQ(row.find('x'), c.length == 0 ? std::string::npos : c.column - 1) << c.length;
        // The count shows that the whole text stayed on its row, with nothing wrapped or cut.
        EXPECT_EQ(std::count(row.begin(), row.end(), 'x'), static_cast<long>(c.length));
        // The cursor moves down exactly one row, even after 40 characters have filled row 5 to its
        // edge.
        EXPECT_EQ(machine.cursor_row, 6);
        EXPECT_EQ(machine.cursor_column, 1);
    }
}

TEST_F(PlayerTest, StartScreenPutsTextsTwelveToNineteenOnRowsEightToFifteen) {
    for (int i = 12; i <= 19; ++i) player().screen_texts[i] = "T" + std::to_string(i);
    show_start_screen();
    for (int row = 8; row <= 15; ++row) {
        // Three characters start in column 21 - 1 = 20, which is position 19 of the string.
        EXPECT_EQ(row_text(row).substr(19, 3), "T" + std::to_string(row + 4)) << row;
        // Every glyph pixel of the row is in colour 4 * row + 128.
        int lit = 0;
        for (int y = (row - 1) * 8; y < row * 8; ++y)
            for (int x = 0; x < 320; ++x) {
                // Pixels are stored line by line, 320 to a line, and text row r covers lines (r -
                // 1) * 8 to r * 8 - 1.
                int colour = machine.pixels[y * 320 + x];
                if (colour == 0) continue;
                EXPECT_EQ(colour, 4 * row + 128) << row;
                ++lit;
            }
        // A row with nothing drawn would pass the colour check above, so some lit pixels are
        // required as well.
        EXPECT_GT(lit, 0) << row;
    }
}

// A chance of 0 means no clear and 20 a certain one. The pixel shows whether a clear took place
// and the bank base whether their number was odd: two clears bring the base back to 0 but still
// wipe the pixel.
TEST_F(PlayerTest, ClearChancesOfZeroAndTwenty) {
    struct Case {
        int16_t before;
        int16_t after;
        int flips;  // generate_palette(0) calls, one per clear
    };
    for (Case c : {Case{0, 0, 0}, Case{20, 0, 1}, Case{0, 20, 1}, Case{20, 20, 2}}) {
        set_mode(ScreenMode::graphics_320x200);
        player().bank_base = 0;
        player().effect_table[13].clear_before = c.before;
        player().effect_table[13].clear_after = c.after;
        // The marker is plotted after the mode is set, so that only run_effect can have removed
        // it.
        plot(5, 5, 77);
        run_effect(index_without_effect);
        EXPECT_EQ(read_pixel(5, 5), c.flips == 0 ? 77 : 0) << c.before << "/" << c.after;
        EXPECT_EQ(player().bank_base, c.flips % 2 == 1 ? 128 : 0) << c.before << "/" << c.after;
    }
}

TEST_F(PlayerTest, HalfChanceClearsAboutHalfThePasses) {
    // 10 out of 20 is an even chance.
    player().effect_table[13].clear_before = 10;
    int clears = 0;
    for (int pass = 0; pass < 400; ++pass) {
        // The bank carries over from pass to pass, so each pass is compared with the bank it
        // started from.
        int16_t bank = player().bank_base;
        run_effect(index_without_effect);
        clears += player().bank_base != bank;
    }
    // About 200 clears are expected, with a standard deviation of sqrt(400 * 0.25) = 10, so the
    // limits lie five deviations away on either side.
    EXPECT_GT(clears, 150);
    EXPECT_LT(clears, 250);
}

TEST_F(PlayerTest, PauseThenATickOfKeyChecksWhenNoEffectRuns) {
    struct Case {
        int16_t pause;
        int16_t free;
        int64_t ticks;
    };
    // The key checks add one tick to the pause, so 18 gives 19 and even a pause of 0 takes 1. Free
    // running drops both, and 60 gives 0.
    for (Case c : {Case{0, 0, 1}, Case{18, 0, 19}, Case{60, 0, 61}, Case{60, 1, 0}}) {
        // Restarting the clock lets ticks_since_start measure this case alone.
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
    run_effect(-1);
    // The key check took the Space out of the buffer, so the Esc pushed next is the first key the
    // second pass sees.
    EXPECT_FALSE(key_waiting());
    push_key(27, 0x01);
    EXPECT_THROW(run_effect(index_without_effect), ProgramEnd);
    EXPECT_EQ(machine.mode, ScreenMode::text_80x25);
}

TEST_F(PlayerTest, QuitPlayerEndsInTheTextMode) {
    // The end of the program arrives as an exception; catching it here lets the test look at the
    // screen it leaves.
    try {
        quit_player();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(machine.mode, ScreenMode::text_80x25);
    EXPECT_EQ(machine.text_columns, 80);
    EXPECT_EQ(machine.text_rows, 25);
}

// --- The program as a user runs it ---------------------------------------------------------

const std::string english = std::string(PROJECT_DATA_DIR) + "/english.txt";

// Each pass moves start just beyond the '\n' it found, so two in a row yield an empty line. Empty
// lines must be kept, because language items and screen rows are found by their index.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The items of a language file with one item per line.
std::vector<std::string> language_lines(const std::string& path) {
    std::vector<std::string> lines = lines_of(read_whole_file(path));
    // The empty check comes first because back() may not be called on an empty string.
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

// The record count in the heading comes from the vector, so it agrees with the lines that follow:
// ten weights and a pause of 18 begin with "10,18,0".
std::string config_with_weights(const std::vector<int>& weights, int pause) {
    std::string bytes = std::to_string(weights.size()) + "," + std::to_string(pause) + ",0\r\n";
    for (int weight : weights) bytes += std::to_string(weight) + ",0,0,-1,-1,1,-1\r\n";
    return bytes;
}

RunResult run_tavik(const TempDir& folder, const std::vector<std::string>& args) {
    // The fixed options come before those of the test, so a "--" in args cannot turn them into
    // plain arguments.
    std::vector<std::string> all = {"--display=none", "--clock=virtual"};
    all.insert(all.end(), args.begin(), args.end());
    return run_binary(TAVIK_BINARY, all, folder.path());
}

TEST(PlayerRun, RefusesToStartWithoutAnArgumentAndOpensNothing) {
    for (std::vector<std::string> tail : {std::vector<std::string>{}, {""}, {"   "}}) {
        TempDir folder;
        std::vector<std::string> args = {"--"};
        args.insert(args.end(), tail.begin(), tail.end());
        RunResult result = run_tavik(folder, args);
        // Refusing to start counts as a normal end: the status is 0, with the notice on standard
        // output and the hint on standard error.
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "Please run VODUVedo.riv or TAVIKeng.bat\n");
        EXPECT_EQ(result.err, "tavik: to start it here: tavik " PROJECT_DATA_DIR "/english.txt\n");
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

TEST(PlayerRun, BadConfigurationStopsBeforeAnythingIsShown) {
    TempDir folder;
    // Neither weight is over 1001 by itself, so this tests the running sum, which passes the limit
    // at the second record.
    std::string bytes = config_with_weights({600, 600}, 0);
    std::ofstream(folder / "tavik.cfg", std::ios::binary) << bytes;
    RunResult result =
        run_tavik(folder, {"--text-dump=" + (folder / "dump.txt").string(), english});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(
        result.err.find("tavik: Subscript out of range: tavik.cfg, item 11: weight sum above 1001"),
        std::string::npos)
        << result.err;
    // The rejected configuration must stay on disk byte for byte.
    EXPECT_EQ(read_whole_file(folder / "tavik.cfg"), bytes);
    EXPECT_EQ(read_whole_file(folder / "dump.txt").find_first_not_of('\n'), std::string::npos);
}

TEST(PlayerRun, StartScreenShowsItsTextsCentredInTheirRampColours) {
    TempDir folder;
    std::ofstream(folder / "tavik.cfg", std::ios::binary)
        << config_with_weights(std::vector<int>(10, 0), 18);
    // By tick 40 the start fill has to be complete, because the snapshot is checked for its
    // colours as well as its texts.
    RunResult result =
        run_tavik(folder, {"--run-ticks=40", "--text-dump=" + (folder / "dump.txt").string(),
                           "--snapshot=" + (folder / "start.png").string(), english});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> texts = language_lines(english);
    std::vector<std::string> dump = lines_of(read_whole_file(folder / "dump.txt"));
    // Checked before the loop, which indexes rows up to dump[24].
    ASSERT_EQ(dump.size(), 25u);
    for (int row = 1; row <= 25; ++row) {
        std::string expected;
        if (row >= 8 && row <= 15) {
            const std::string& text = texts[3 + 20 + row + 4];
            expected = std::string(20 - text.size() / 2, ' ') + text;
        }
        // Rows outside 8 to 15 are compared with an empty string, so stray text anywhere else on
        // the screen fails too.
        EXPECT_EQ(dump[row - 1], expected) << row;
    }
    PngImage image;
    ASSERT_TRUE(read_png(folder / "start.png", image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    for (int row = 8; row <= 15; ++row) {
        int colour = 4 * row + 128;
        for (int y = (row - 1) * 8; y < row * 8; ++y)
            for (int x = 0; x < 320; ++x)
                if (image.index_at(x, y) != 0) {
                    // ASSERT ends the test at the first wrong pixel; EXPECT could report
                    // thousands.
                    ASSERT_EQ(image.index_at(x, y), colour) << x << "," << y;
                }
        // The start fill has given the entry its place on the ramp from black to full brightness.
        EXPECT_NE(image.palette[colour], (std::array<uint8_t, 3>{0, 0, 0})) << row;
    }
    EXPECT_EQ(image.palette[128], (std::array<uint8_t, 3>{0, 0, 0}));
    // Entry 191 is 128 + 63, the last step of the ramp and so its brightest.
    std::array<uint8_t, 3> top = image.palette[191];
    EXPECT_EQ(std::max({top[0], top[1], top[2]}), 255);
}

TEST(PlayerRun, EscWorksWhenNoEffectCanBePicked) {
    TempDir folder;
    // Zero weights leave the player passing again and again without an effect, so Esc can only be
    // noticed by the key checks of such a pass.
    std::ofstream(folder / "tavik.cfg", std::ios::binary)
        << config_with_weights(std::vector<int>(10, 0), 0);
    RunResult result =
        run_tavik(folder, {"--run-ticks=200", "--keys=60:Esc",
                           "--text-dump=" + (folder / "dump.txt").string(), english});
    EXPECT_EQ(result.status, 0) << result.err;
    // Esc switched to the cleared text screen; a run cut off at tick 200 would show the start
    // texts.
    EXPECT_EQ(read_whole_file(folder / "dump.txt").find_first_not_of('\n'), std::string::npos);
}

TEST(PlayerRun, ColumnFillCoversTheScreenInTheFirstBank) {
    TempDir folder;
    std::vector<int> weights(10, 0);
    // A single weight of 1 makes the choice certain, however small it is beside the allowed sum of
    // 1001.
    weights[0] = 1;
    // A pause of 99 ticks after the first fill leaves the full screen standing for the snapshot.
    std::ofstream(folder / "tavik.cfg", std::ios::binary) << config_with_weights(weights, 99);
    RunResult result = run_tavik(
        folder, {"--run-ticks=400", "--snapshot=" + (folder / "fill.png").string(), english});
    ASSERT_EQ(result.status, 0) << result.err;
    PngImage image;
    ASSERT_TRUE(read_png(folder / "fill.png", image));
    ASSERT_EQ(image.width, 320);
    // Every pixel is in the ramp of bank 0: the start texts (colours 160..188) are all covered,
    // and colour 0, where the ramp starts, is rare.
    int black = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // Any start text still showing would have an index of 160 or more and fail here.
            ASSERT_LE(image.index_at(x, y), 63) << x << "," << y;
            // The comparison adds 1 for a black pixel and 0 otherwise.
            black += image.index_at(x, y) == 0;
        }
    EXPECT_LT(black, 64000 / 20);
}

}  // namespace
