// A save of tavik.cfg that fails, wherever it fails, leaves the old file whole and stops with the
// platform's error report; a save killed at any moment leaves the old file or the new one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "failing_calls.h"
#include "platform/file_channels.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "support/temp_dir.h"
#include "tavik/config/effect_table.h"
#include "tavik/effects/effects.h"
#include "tavik/state/player_state.h"

namespace fs = std::filesystem;

namespace {

const std::string shipped_config = std::string(PROJECT_DATA_DIR) + "/tavik.cfg";

// The shipped table with the pause set to pause: what a save of that table writes.
std::string config_with_pause(int pause) {
    std::string bytes = read_whole_file(shipped_config);
    return std::to_string(std::size(effect_list)) + "," + std::to_string(pause) +
           bytes.substr(bytes.find(",0\r\n"));
}

class SaveFault : public ::testing::Test {
protected:
    void SetUp() override {
        reset_tavik();
        fs::copy_file(shipped_config, "tavik.cfg");
        load_configuration();
        player().pause_ticks = 3;  // so that the new file differs from the old one
    }
    void TearDown() override { close_all_files(); }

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
        EXPECT_EQ(folder_entries(folder_.path()), std::vector<std::string>{"tavik.cfg"}) << why;
    }

    TempDir folder_;
    InFolder in_folder_{folder_.path()};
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
                    player().pause_ticks = static_cast<int16_t>(player().pause_ticks + 1);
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
        for (const std::string& name : folder_entries(folder_.path()))
            if (name != "tavik.cfg") fs::remove(folder_ / name);
    }
    EXPECT_GT(last_pause, 18) << "no save ever completed";
}

}  // namespace
