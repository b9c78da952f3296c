// The program itself when its save fails: the error report and exit status 1, with the old
// tavik.cfg whole; killed while it saves, it leaves the old file or the new one.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

const std::string shipped_config = std::string(PROJECT_DATA_DIR) + "/tavik.cfg";
const std::string english = std::string(PROJECT_DATA_DIR) + "/english.txt";

// M opens the settings screen, + changes a weight and S saves; as_user, when given, is the
// command that runs the program as another user, and the program and its language file then
// come from copies in tools, which that user can reach wherever the build lies.
RunResult run_saving(const fs::path& folder, const std::vector<std::string>& as_user = {},
                     const fs::path& tools = {}) {
    std::vector<std::string> command = as_user;
    std::string binary = TAVIK_BINARY, language = english;
    if (!tools.empty()) {
        fs::copy_file(binary, tools / "tavik");
        fs::copy_file(language, tools / "english.txt");
        binary = (tools / "tavik").string();
        language = (tools / "english.txt").string();
    }
    command.push_back(binary);
    for (std::string arg :
         {"--display=none", "--clock=virtual", "--keys=2:m,4:+,5:S", "--run-ticks=12"})
        command.push_back(arg);
    command.push_back(language);
    return run_binary(command.front(), std::vector<std::string>(command.begin() + 1, command.end()),
                      folder, std::chrono::seconds(60));
}

TEST(SaveFaultRun, AFolderThatCannotBeWrittenStopsTheProgram) {
    TempDir folder;
    fs::copy_file(shipped_config, folder / "tavik.cfg");
    chmod(folder.path().c_str(), 0555);
    // Root writes anywhere: the program then runs as nobody.
    std::vector<std::string> as_user;
    TempDir tools;
    if (geteuid() == 0) {
        as_user = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        chmod(tools.path().c_str(), 0755);
    }
    RunResult result =
        run_saving(folder.path(), as_user, as_user.empty() ? fs::path() : tools.path());
    chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "tavik: Path not found: tavik.cfg (Permission denied)\n");
    EXPECT_EQ(read_whole_file(folder / "tavik.cfg"), read_whole_file(shipped_config));
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"tavik.cfg"});
}

// The program itself killed while its settings screen saves again and again: + raises the
// highlighted chance before the effect of record 1 (0 in the shipped table, at most 20) and S
// saves, forty times over.
TEST(SaveFaultRun, KilledWhileTheSettingsScreenSavesLeavesAWholeFile) {
    std::string keys = "--keys=2:m";
    for (int i = 0; i < 40; ++i)
        keys += "," + std::to_string(3 + 2 * i) + ":+," + std::to_string(4 + 2 * i) + ":S";
    const std::string shipped = read_whole_file(shipped_config);
    // The shipped file with record 1's second number, its chance of a clear before, changed.
    const size_t chance_at = shipped.find(',', shipped.find("\r\n")) + 1;
    const size_t chance_end = shipped.find(',', chance_at);
    auto version = [&](int chance) {
        return shipped.substr(0, chance_at) + std::to_string(chance) + shipped.substr(chance_end);
    };
    ASSERT_EQ(version(0), shipped);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delay_us(0, 60000);
    for (int round = 1; round <= 40; ++round) {
        TempDir folder;
        fs::copy_file(shipped_config, folder / "tavik.cfg");
        ChildProcess tavik(TAVIK_BINARY,
                           {"--display=none", "--clock=virtual", keys, "--run-ticks=100", english},
                           folder.path());
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        tavik.send(SIGKILL);
        ASSERT_TRUE(tavik.wait_for_end(std::chrono::seconds(20)));
        std::string bytes = read_whole_file(folder / "tavik.cfg");
        bool whole = false;
        for (int chance = 0; chance <= 20; ++chance) whole = whole || bytes == version(chance);
        EXPECT_TRUE(whole) << "round " << round << ":\n" << bytes;
    }
}

// A real full disk: a tmpfs of a few pages, filled up, where the test may mount one.
class FullDisk {
public:
    explicit FullDisk(const fs::path& at) : at_(at) {
        mounted_ = geteuid() == 0 && mount("tavik", at.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_) return;
        fs::copy_file(shipped_config, at / "tavik.cfg");
        std::ofstream filler(at / "filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    ~FullDisk() {
        if (mounted_) umount(at_.c_str());
    }
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

TEST(SaveFaultRun, AFullDiskStopsTheProgram) {
    TempDir folder;
    FullDisk disk(folder.path());
    if (!disk.mounted())
        GTEST_SKIP() << "needs root and a tmpfs mount; the injected failures cover it";
    RunResult result = run_saving(folder.path());
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "tavik: Disk full: tavik.cfg (No space left on device)\n");
    EXPECT_EQ(read_whole_file(folder / "tavik.cfg"), read_whole_file(shipped_config));
    EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"filler", "tavik.cfg"}));
}

// A file size limit of 0 (ulimit -f 0) leaves no room for the new file, as a full disk does.
// Only the program runs under the limit: its standard error goes through a pipe to a cat that
// writes it to the test's file, its standard output (the settings screen) to /dev/null.
TEST(SaveFaultRun, AFileSizeLimitStopsTheProgramAsAFullDiskDoes) {
    TempDir folder;
    fs::copy_file(shipped_config, folder / "tavik.cfg");
    RunResult result = run_saving(
        folder.path(), {"/bin/bash", "-c",
                        "set -o pipefail; (ulimit -f 0 && exec \"$0\" \"$@\") 2>&1 >/dev/null | "
                        "cat >&2"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "tavik: Disk full: tavik.cfg (File too large)\n");
    EXPECT_EQ(read_whole_file(folder / "tavik.cfg"), read_whole_file(shipped_config));
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"tavik.cfg"});
}

}  // namespace
