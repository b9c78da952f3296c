// The player as a user runs it: the missing argument, a bad configuration, the start screen, Esc
// and the first effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/run_binary.h"
#include "tavik/effects/effects.h"

namespace {

// Serves both as the player's argument and as the source of the expected texts.
const std::string english = std::string(PROJECT_DATA_DIR) + "/english.txt";

// Collects lines that end in a newline; a last piece without one is dropped, so "a\nb" gives just
// "a".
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
    // The carriage return goes because screen dump lines, which these are compared with, carry
    // none.
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

// Builds a header of record count, pause and 0, then seven items per weight. Weights {600, 600}
// with pause 0 give "2,0,0" and two lines "600,0,0,-1,-1,1,-1". The count comes from the vector,
// so header and records agree.
std::string config_with_weights(const std::vector<int>& weights, int pause) {
    std::string bytes = std::to_string(weights.size()) + "," + std::to_string(pause) + ",0\r\n";
    for (int weight : weights) bytes += std::to_string(weight) + ",0,0,-1,-1,1,-1\r\n";
    return bytes;
}

// A weight of 0 for every effect.
std::vector<int> no_weights() { return std::vector<int>(std::size(effect_list), 0); }

// Runs the real program with the test's folder as its working place, where it finds tavik.cfg. The
// virtual clock makes tick counts in the arguments independent of the host's speed.
RunResult run_tavik(const TempDir& folder, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--display=none", "--clock=virtual"};
    all.insert(all.end(), args.begin(), args.end());
    return run_binary(TAVIK_BINARY, all, folder.path());
}

TEST(PlayerRun, RefusesToStartWithoutAnArgumentAndOpensNothing) {
    // No argument, an empty one and one of blanks must all count as missing. The "--" in front
    // keeps them apart from the host options.
    for (std::vector<std::string> tail : {std::vector<std::string>{}, {""}, {"   "}}) {
        TempDir folder;
        std::vector<std::string> args = {"--"};
        args.insert(args.end(), tail.begin(), tail.end());
        RunResult result = run_tavik(folder, args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "Please run VODUVedo.riv or TAVIKeng.bat\n");
        EXPECT_EQ(result.err, "tavik: to start it here: tavik " PROJECT_DATA_DIR "/english.txt\n");
        // An empty folder shows that the refusal comes before any configuration file is created.
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

TEST(PlayerRun, BadConfigurationStopsBeforeAnythingIsShown) {
    TempDir folder;
    // Either weight is allowed alone, but together they make 1200, over the limit of 1001. The
    // header holds items 1 to 3 and the first record 4 to 10, so the second weight is the item 11
    // named in the message.
    std::string bytes = config_with_weights({600, 600}, 0);
    std::ofstream(folder / "tavik.cfg", std::ios::binary) << bytes;
    RunResult result =
        run_tavik(folder, {"--text-dump=" + (folder / "dump.txt").string(), english});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(
        result.err.find("tavik: Subscript out of range: tavik.cfg, item 11: weight sum above 1001"),
        std::string::npos)
        << result.err;
    EXPECT_EQ(read_whole_file(folder / "tavik.cfg"), bytes);
    // A dump of nothing but newlines means no text reached the screen.
    EXPECT_EQ(read_whole_file(folder / "dump.txt").find_first_not_of('\n'), std::string::npos);
}

TEST(PlayerRun, StartScreenShowsItsTextsCentredInTheirRampColours) {
    TempDir folder;
    // With all weights 0 no effect can be picked, so the start screen is still standing when the
    // run stops at tick 40.
    std::ofstream(folder / "tavik.cfg", std::ios::binary) << config_with_weights(no_weights(), 18);
    RunResult result =
        run_tavik(folder, {"--run-ticks=40", "--text-dump=" + (folder / "dump.txt").string(),
                           "--snapshot=" + (folder / "start.png").string(), english});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> texts = language_lines(english);
    std::vector<std::string> dump = lines_of(read_whole_file(folder / "dump.txt"));
    ASSERT_EQ(dump.size(), 25u);
    for (int row = 1; row <= 25; ++row) {
        std::string expected;
        if (row >= 8 && row <= 15) {
            // Skips three headings and two lines per effect, then takes text row + 4: row 8 shows
            // text 12 and row 15 text 19. This needs the file to hold one item per line.
            const std::string& text = texts[3 + 2 * std::size(effect_list) + row + 4];
            // A text starts in column 21 minus half its length, rounded down, so 21 characters get
            // 10 blanks in front. The subtraction is unsigned and needs texts of at most 41
            // characters.
            expected = std::string(20 - text.size() / 2, ' ') + text;
        }
        EXPECT_EQ(dump[row - 1], expected) << row;
    }
    PngImage image;
    ASSERT_TRUE(read_png(folder / "start.png", image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    for (int row = 8; row <= 15; ++row) {
        // Row 8 gets colour 160 and row 15 gets 188, all within the ramp at 128 to 191.
        int colour = 4 * row + 128;
        for (int y = (row - 1) * 8; y < row * 8; ++y)
            for (int x = 0; x < 320; ++x)
                if (image.index_at(x, y) != 0) {
                    ASSERT_EQ(image.index_at(x, y), colour) << x << "," << y;
                }
        // The start fill has given the entry its place on the ramp from black to full brightness.
        EXPECT_NE(image.palette[colour], (std::array<uint8_t, 3>{0, 0, 0})) << row;
    }
    EXPECT_EQ(image.palette[128], (std::array<uint8_t, 3>{0, 0, 0}));
    // Entry 191 is 128 + 63, the end of the ramp. Its largest component is 63 in the palette and
    // 255 in the picture's eight-bit form.
    std::array<uint8_t, 3> top = image.palette[191];
    EXPECT_EQ(std::max({top[0], top[1], top[2]}), 255);
}

TEST(PlayerRun, EscWorksWhenNoEffectCanBePicked) {
    TempDir folder;
    std::ofstream(folder / "tavik.cfg", std::ios::binary) << config_with_weights(no_weights(), 0);
    // Esc arrives at tick 60, well before the cut-off at 200, so the two ways of ending leave
    // different screens.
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
    std::vector<int> weights = no_weights();
    // The single non-zero weight makes the first effect the one possible pick.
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
            // The start fill used the bank at 128, so the next fill flips to 0 and its ramp covers
            // colours 0 to 63.
            ASSERT_LE(image.index_at(x, y), 63) << x << "," << y;
            black += image.index_at(x, y) == 0;
        }
    // The limit is 3200 of the 64000 pixels. An unfilled area would show up here, since black also
    // passes the range check above.
    EXPECT_LT(black, 64000 / 20);
}

}  // namespace
