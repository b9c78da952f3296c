// The settings folder as the built programs use it: tavik reads its table there and writes its
// files in the start folder; vortelan has no settings and refuses the option.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_binary.h"

namespace fs = std::filesystem;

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

    // Not installed, there is no default to seed a new folder with.
    run = run_binary(TAVIK_BINARY, {"--display=none", "--settings=new", "english.txt"}, start);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("tavik: File not found: tavik.cfg"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_directory(start / "new"));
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
