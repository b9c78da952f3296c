// Saves from tavik's settings screen, as a user makes them: through a dotfiles link, onto a
// read-only file, with weights raised as far as + goes. Whatever is saved loads at the next start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "tavik/effects/effects.h"

namespace fs = std::filesystem;

namespace {

const std::string data_dir = PROJECT_DATA_DIR;

RunResult run_tavik(const TempDir& folder, const std::string& keys) {
    return run_binary(
        TAVIK_BINARY,
        {"--display=none", "--clock=virtual", "--keys=" + keys, data_dir + "/english.txt"},
        folder.path(), std::chrono::seconds(60));
}

// M opens the settings screen, * lengthens the pause, S saves, Esc ends.
const std::string save_keys = "2:M,3:*,4:S,5:Esc";

TEST(Saves, ThroughALinkTheLinkStaysAndItsFileIsSaved) {
    TempDir folder;
    fs::create_directory(folder / "dotfiles");
    fs::copy_file(data_dir + "/tavik.cfg", folder / "dotfiles" / "tavik.cfg");
    fs::create_symlink("dotfiles/tavik.cfg", folder / "tavik.cfg");
    RunResult result = run_tavik(folder, save_keys);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(folder / "tavik.cfg"));
    std::string saved = read_whole_file(folder / "dotfiles" / "tavik.cfg");
    EXPECT_EQ(saved.substr(0, saved.find("\r\n")),
              std::to_string(std::size(effect_list)) + ",19,0");
    EXPECT_EQ(folder_entries(folder / "dotfiles"), std::vector<std::string>{"tavik.cfg"});
}

TEST(Saves, AReadOnlyFileIsRefusedAsDosRefusesIt) {
    TempDir folder;
    fs::copy_file(data_dir + "/tavik.cfg", folder / "tavik.cfg");
    chmod((folder / "tavik.cfg").c_str(), 0444);
    RunResult result = run_tavik(folder, save_keys);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tavik: Path not found: tavik.cfg (Permission denied)\n");
    EXPECT_EQ(read_whole_file(folder / "tavik.cfg"), read_whole_file(data_dir + "/tavik.cfg"));
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"tavik.cfg"});
}

// One record weighted far above what + reaches: raising the others stops where the table still
// loads, so the next start runs.
TEST(Saves, RaisedWeightsStillLoadAtTheNextStart) {
    TempDir folder;
    std::ofstream config(folder / "tavik.cfg", std::ios::binary);
    config << std::size(effect_list) << ",0,0\r\n990,0,0,-1,-1,1,-1\r\n";
    for (int k = 2; k <= std::ssize(effect_list); ++k) config << "0,0,0,-1,-1,1,-1\r\n";
    config.close();
    // Record 2's weight, raised 15 times; 11 of them fit.
    std::string keys = "2:M,3:Left,4:Down";
    for (int tick = 5; tick < 20; ++tick) keys += "," + std::to_string(tick) + ":+";
    RunResult result = run_tavik(folder, keys + ",20:S,21:Esc");
    ASSERT_EQ(result.status, 0) << result.err;
    std::string saved = read_whole_file(folder / "tavik.cfg");
    EXPECT_NE(saved.find("\r\n11,0,0,"), std::string::npos) << saved;
    RunResult next = run_tavik(folder, "2:Esc");
    EXPECT_EQ(next.status, 0) << next.err;
}

// A save killed by SIGKILL leaves its temporary file; the next save in that folder removes the
// ones older than the running program, and leaves a newer one, which may be another run's.
TEST(Saves, TheNextSaveRemovesTemporaryFilesOfKilledSaves) {
    TempDir folder;
    fs::copy_file(data_dir + "/tavik.cfg", folder / "tavik.cfg");
    auto leave = [&](const char* name, std::chrono::hours age) {
        std::ofstream(folder / name) << "10,1";
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - age);
    };
    leave(".tavik.cfg.Ab3xQ9", std::chrono::hours(1));
    leave(".tavik.cfg.Zz81kP", std::chrono::hours(-1));  // newer than this run
    leave(".other.cfg.Ab3xQ9", std::chrono::hours(1));   // another file's
    RunResult result = run_tavik(folder, save_keys);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(folder_entries(folder.path()),
              (std::vector<std::string>{".other.cfg.Ab3xQ9", ".tavik.cfg.Zz81kP", "tavik.cfg"}));
}

}  // namespace
