// The settings folder as the built programs use it: tavik reads its table there (the --settings
// folder, else the user's config folder) and writes its files in the start folder; vortelan has
// no settings and refuses the option.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Each case starts in a fresh folder of its own.
class SettingsFolderRun : public testing::Test {
protected:
    TempDir start_;
};

// The whole chain in the built player: it reads tavik.cfg from the settings folder, finds the
// language file and writes its text dump in the start folder.
TEST_F(SettingsFolderRun, PlayerRunsInTheSettingsFolder) {
    if (std::string(TAVIK_BINARY).empty()) GTEST_SKIP() << "tavik is not built";
    const fs::path start = start_.path();
    fs::copy_file(PROJECT_DATA_DIR "/english.txt", start / "english.txt");
    std::ofstream(start / "tavik.cfg", std::ios::binary)
        << "1,0\r\n";  // too short: would stop the player
    fs::create_directory(start / "conf");
    fs::copy_file(PROJECT_DATA_DIR "/tavik.cfg", start / "conf/tavik.cfg");

    RunResult run = run_binary(TAVIK_BINARY,
                               {"--display=none", "--clock=virtual", "--run-ticks=20",
                                "--settings=conf", "--text-dump=dump.txt", "english.txt"},
                               start);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(start / "dump.txt"));
    EXPECT_FALSE(fs::exists(start / "conf/dump.txt"));

    // Run from the build folder, it seeds a new folder with the source tree's default.
    run = run_binary(
        TAVIK_BINARY,
        {"--display=none", "--clock=virtual", "--run-ticks=20", "--settings=new", "english.txt"},
        start);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_whole_file(start / "new/tavik.cfg"),
              read_whole_file(PROJECT_DATA_DIR "/tavik.cfg"));
}

// Run from the build folder as when installed: from a start folder without tavik.cfg it takes the
// user's config folder, seeds it once from the source tree's default and writes its outputs in
// the start folder. A tavik.cfg already there is the user's: read, never replaced, even when it
// stops the run. A start folder's own tavik.cfg comes first.
TEST_F(SettingsFolderRun, BuiltPlayerTakesTheUsersConfigFolder) {
    if (std::string(TAVIK_BINARY).empty()) GTEST_SKIP() << "tavik is not built";
    const fs::path start = start_.path();
    const fs::path home = start / "home";
    struct Case {
        const char* what;
        Environment environment;
        fs::path folder;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME",
         {{"XDG_CONFIG_HOME", (start / "xdg").string()}, {"HOME", home.string()}},
         start / "xdg/tavik"},
        {"HOME", {{"XDG_CONFIG_HOME", ""}, {"HOME", home.string()}}, home / ".config/tavik"},
    };
    const std::vector<std::string> args = {"--display=none", "--clock=virtual", "--run-ticks=20",
                                           "--text-dump=dump.txt", PROJECT_DATA_DIR "/english.txt"};
    const std::string broken = "1,0\r\n";  // too short: stops the player
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        RunResult run = run_binary(TAVIK_BINARY, args, here.path(), 120s, c.environment);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(read_whole_file(c.folder / "tavik.cfg"),
                  read_whole_file(PROJECT_DATA_DIR "/tavik.cfg"));
        EXPECT_EQ(folder_entries(here.path()), std::vector<std::string>{"dump.txt"});

        std::ofstream(c.folder / "tavik.cfg", std::ios::binary) << broken;
        run = run_binary(TAVIK_BINARY, args, here.path(), 120s, c.environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "tavik: Input past end of file: tavik.cfg\n");
        EXPECT_EQ(read_whole_file(c.folder / "tavik.cfg"), broken);

        fs::copy_file(PROJECT_DATA_DIR "/tavik.cfg", here / "tavik.cfg");
        run = run_binary(TAVIK_BINARY, args, here.path(), 120s, c.environment);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(read_whole_file(c.folder / "tavik.cfg"), broken);
    }
}

TEST_F(SettingsFolderRun, OnlyAProgramWithSettingsTakesTheOption) {
    if (std::string(TAVIK_BINARY).empty() || std::string(VORTELAN_BINARY).empty())
        GTEST_SKIP() << "the programs are not built";
    EXPECT_NE(run_binary(TAVIK_BINARY, {"--help"}).out.find("--settings=DIR"), std::string::npos);
    EXPECT_EQ(run_binary(VORTELAN_BINARY, {"--help"}).out.find("--settings"), std::string::npos);
    RunResult run =
        run_binary(VORTELAN_BINARY, {"--display=none", "--settings=conf"}, start_.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(fs::exists(start_ / "conf"));
}

}  // namespace
