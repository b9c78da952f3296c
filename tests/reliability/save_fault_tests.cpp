// A save of tavik.cfg that fails, wherever it fails, leaves the old file whole and stops the
// program with the platform's error report; a save killed at any moment leaves the old file or
// the new one.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "failing_calls.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "support/child_process.h"
#include "support/run_binary.h"
#include "tavik/config/effect_table.h"

namespace fs = std::filesystem;

namespace {

const std::string shipped_config = std::string(PROJECT_DATA_DIR) + "/tavik.cfg";
const std::string english = std::string(PROJECT_DATA_DIR) + "/english.txt";

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The shipped table with the pause set to pause: what a save of that table writes.
std::string config_with_pause(int pause) {
    std::string bytes = read_whole_file(shipped_config);
    return "10," + std::to_string(pause) + bytes.substr(bytes.find(",0\r\n"));
}

class SaveFault : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        close_all_files();
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        fs::copy_file(shipped_config, "tavik.cfg");
        load_configuration();
        pause_ticks = 3;  // so that the new file differs from the old one
    }
    void TearDown() override {
        close_all_files();
        fs::current_path(previous_);
    }

    // The save's exit status (1 for an error stop), with the files closed as an end closes them.
    int save_status() {
        int status = 0;
        try {
            save_configuration();
        } catch (const ProgramEnd& end) {
            status = end.status;
        }
        close_all_files();
        return status;
    }

    void expect_old_file_alone(const std::string& why) {
        EXPECT_EQ(read_whole_file("tavik.cfg"), read_whole_file(shipped_config)) << why;
        EXPECT_EQ(entries(folder_.path()), std::vector<std::string>{"tavik.cfg"}) << why;
    }

    TempDir folder_;
    fs::path previous_;
};

TEST_F(SaveFault, DiskFullAtEveryOffsetKeepsTheOldFile) {
    const size_t size = config_with_pause(3).size();
    for (size_t offset = 0; offset < size; ++offset) {
        std::string why = "disk full after " + std::to_string(offset) + " bytes";
        {
            InjectedFailure full({FailingCall::write, offset, ENOSPC});
            ASSERT_EQ(save_status(), 1) << why;
        }
        EXPECT_EQ(last_error_report(), "Disk full: tavik.cfg (No space left on device)") << why;
        expect_old_file_alone(why);
    }
    // The channel is free again: the next save goes through.
    ASSERT_EQ(save_status(), 0);
    EXPECT_EQ(read_whole_file("tavik.cfg"), config_with_pause(3));
}

TEST_F(SaveFault, FailuresAfterTheLastByteKeepTheOldFile) {
    struct Case {
        FailingCall call;
        int error;
        const char* report;
    };
    const Case cases[] = {
        {FailingCall::fsync, ENOSPC, "Disk full: tavik.cfg (No space left on device)"},
        {FailingCall::fsync, EIO, "Path not found: tavik.cfg (Input/output error)"},
        {FailingCall::close, EDQUOT, "Disk full: tavik.cfg (Disk quota exceeded)"},
        {FailingCall::rename, EACCES, "Path not found: tavik.cfg (Permission denied)"},
    };
    for (const Case& c : cases) {
        {
            InjectedFailure failure({c.call, 0, c.error});
            ASSERT_EQ(save_status(), 1) << c.report;
        }
        EXPECT_EQ(last_error_report(), c.report);
        expect_old_file_alone(c.report);
    }
}

// Saves one version after another in a child until it is killed; every kill must leave a
// whole file of some version, never an older one than the last seen.
TEST_F(SaveFault, KilledDuringSavesLeavesTheOldOrTheNewFile) {
    std::mt19937 random(20260101);
    std::uniform_int_distribution<int> delay_us(0, 4000);
    int last_pause = 18;
    fs::remove("tavik.cfg");
    std::ofstream("tavik.cfg", std::ios::binary) << config_with_pause(last_pause);
    for (int round = 1; round <= 150; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                load_configuration();
                for (int n = 0; n < 100000; ++n) {
                    pause_ticks = static_cast<int16_t>(pause_ticks + 1);
                    save_configuration();
                }
            } catch (const ProgramEnd&) {
            }
            _exit(3);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child stopped by itself";

        std::string bytes = read_whole_file("tavik.cfg");
        int pause = std::stoi(bytes.substr(3));
        ASSERT_EQ(bytes, config_with_pause(pause)) << "round " << round;
        ASSERT_GE(pause, last_pause) << "round " << round << ": an older file came back";
        last_pause = pause;
        // A kill between creating the new file and renaming it leaves that file behind; only
        // tavik.cfg counts.
        for (const std::string& name : entries(folder_.path()))
            if (name != "tavik.cfg") fs::remove(folder_ / name);
    }
    EXPECT_GT(last_pause, 18) << "no save ever completed";
}

// --- The program itself: the error report and exit status 1 ------------------------------------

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
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"tavik.cfg"});
}

// The program itself killed while its settings screen saves again and again: + raises the
// highlighted chance before the effect of record 1 (0 in the shipped table, at most 20) and S
// saves, forty times over.
TEST(SaveFaultRun, KilledWhileTheSettingsScreenSavesLeavesAWholeFile) {
    std::string keys = "--keys=2:m";
    for (int i = 0; i < 40; ++i)
        keys += "," + std::to_string(3 + 2 * i) + ":+," + std::to_string(4 + 2 * i) + ":S";
    const std::string shipped = read_whole_file(shipped_config);
    auto version = [&](int chance) {
        return "10,18,0\r\n10," + std::to_string(chance) + shipped.substr(shipped.find(",4,-1"));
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
    std::vector<std::string> names = entries(folder.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "tavik.cfg"}));
}

}  // namespace
