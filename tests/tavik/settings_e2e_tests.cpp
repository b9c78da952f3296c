// The settings screen as a user reaches it: M during a run shows the table, keys change it, S
// saves it and Esc ends the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "tavik/effects/effects.h"

namespace {

const std::string fixtures = std::string(TEST_DATA_DIR) + "/settings";

// Blank rows are kept as empty strings, so an index is a screen row counted from 0. Only the \n is
// dropped: a \r before it stays in the line, which config_weighting relies on.
std::vector<std::string> dump_lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::istringstream in(read_whole_file(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

RunResult run_tavik(const TempDir& folder, const std::string& language,
                    const std::vector<std::string>& args) {
    // The dump lands in the test's own folder, which is also where the program finds and saves
    // tavik.cfg. The caller's options go before the language file, which comes last.
    std::vector<std::string> all = {"--display=none", "--clock=virtual",
                                    "--text-dump=" + (folder / "dump.txt").string()};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(language);
    return run_binary(TAVIK_BINARY, all, folder.path());
}

void copy_fixture_config(const TempDir& folder) {
    std::filesystem::copy_file(fixtures + "/tavik.cfg", folder / "tavik.cfg");
}

TEST(SettingsRun, MDuringTheStartFillShowsTheTable) {
    TempDir folder;
    copy_fixture_config(folder);
    RunResult result =
        run_tavik(folder, fixtures + "/language.txt", {"--keys=2:m", "--run-ticks=10"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> expected = {
        "Effect               Wt  Bef  Aft  Description     From Upto",
        "Column rain          20  0%   100% pixel rain",
        "Voxel cube           7   5%   95%  cube of cubes   20   50",
        "Rings                49  100% 0%   averaged rings -5    20",
        "                       Bef and Aft: chance of a clear",
        "Pause (seconds): 1",
        "Free running: no",
        "Help one",
        "Help two",
        "Help three",
        "Help four",
        "Help five",
        "Help six",
        "Help seven",
        "Help eight",
        "Help nine",
    };
    // The screen has 25 rows; those below the last help line are expected blank.
    expected.resize(25);
    EXPECT_EQ(dump_lines(folder / "dump.txt"), expected);
}

// Down moves to record 2 and Left from column 1 to the weight, which + raises from 7 to 8. Space
// switches free running on and * lengthens the pause from 18 ticks to 19, so the saved header is
// 3,19,1.
TEST(SettingsRun, KeysChangeTheTableAndSWritesIt) {
    TempDir folder;
    copy_fixture_config(folder);
    RunResult result =
        run_tavik(folder, fixtures + "/language.txt",
                  {"--keys=2:m,4:Down,5:Left,6:+,7:Space,8:*,9:S", "--run-ticks=12"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_whole_file(folder / "tavik.cfg"),
              "3,19,1\r\n20,0,20,-1,-1,1,-1\r\n8,1,19,2,5,10,8\r\n49,20,0,-1,4,5,9\r\n");
    std::vector<std::string> dump = dump_lines(folder / "dump.txt");
    ASSERT_EQ(dump.size(), 25u);
    EXPECT_EQ(dump[2], "Voxel cube           8   5%   95%  cube of cubes   20   50");
    // 18 ticks count as a second: 19 / 18 is 1.0556, cut to hundredths.
    EXPECT_EQ(dump[5], "Pause (seconds): 1.05");
    EXPECT_EQ(dump[6], "Free running: yes");
}

TEST(SettingsRun, EscEndsTheProgramOnAClearedTextScreen) {
    TempDir folder;
    copy_fixture_config(folder);
    RunResult result =
        run_tavik(folder, fixtures + "/language.txt", {"--keys=2:m,5:Esc", "--run-ticks=100"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    std::vector<std::string> dump = dump_lines(folder / "dump.txt");
    // A run stopped by its tick limit also exits with 0, but with the table still on the screen;
    // the blank dump is what shows that Esc ended this one.
    EXPECT_EQ(dump, std::vector<std::string>(25));
    EXPECT_EQ(read_whole_file(folder / "tavik.cfg"), read_whole_file(fixtures + "/tavik.cfg"));
}

// The starting table with only the given record weighted, and no clears.
std::string config_weighting(int record) {
    std::vector<std::string> lines = dump_lines(std::string(PROJECT_DATA_DIR) + "/tavik.cfg");
    std::string bytes = std::to_string(std::size(effect_list)) + ",0,0\r\n";
    for (int k = 1; k <= std::ssize(effect_list); ++k) {
        size_t iterations = 0;  // what follows the weight and the two chances
        // Each round moves just past the next comma. In "8,1,19,2,5,10,8" the position goes 2, 4,
        // 7, leaving "2,5,10,8". The line needs three commas, since a failed find plus 1 wraps
        // round to 0.
        for (int i = 0; i < 3; ++i) iterations = lines[k].find(',', iterations) + 1;
        // With every other weight at 0, only this record can be drawn. Any \r is still at the end
        // of the copied part, so adding \n restores the line's own ending.
        bytes += (k == record ? "1,0,0," : "0,0,0,") + lines[k].substr(iterations) + "\n";
    }
    return bytes;
}

TEST(SettingsRun, MOpensTheTableFromEveryEffect) {
    const std::string english = std::string(PROJECT_DATA_DIR) + "/english.txt";
    for (const EffectEntry& effect : effect_list) {
        const int record = effect.record;
        TempDir folder;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program starts.
        std::ofstream(folder / "tavik.cfg", std::ios::binary) << config_weighting(record);
        // The start fill takes 15 ticks and the effect's own fill as many: by tick 50 the effect
        // draws.
        RunResult result = run_tavik(folder, english, {"--keys=50:M", "--run-ticks=90"});
        ASSERT_EQ(result.status, 0) << result.err;
        std::vector<std::string> dump = dump_lines(folder / "dump.txt");
        ASSERT_EQ(dump.size(), 25u) << record;
        EXPECT_EQ(dump[0].substr(0, 6), "Effect") << "record " << record;
        // Row 0 is the heading, so record k is on row k, with its weight from column 21. The blank
        // after the 1 rules out weights such as 10, which shows that the written table was the one
        // loaded.
        EXPECT_EQ(dump[record].substr(21, 2), "1 ") << "record " << record;
    }
}

}  // namespace
