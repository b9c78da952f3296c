// A snapshot or recording that fails, wherever it fails, leaves the file it would replace as it
// was and nothing beside it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/recording.h"
#include "capture/snapshot.h"
#include "capture/write_error.h"
#include "failing_calls.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

bool record_two_frames(const std::string& path) {
    set_record_settings({.path = path, .program = "test"});
    record_screen(0);
    return finish_recording(3);
}

TEST(OutputFault, AFailedSnapshotOrRecordingLeavesTheOldFile) {
    // libpng and giflib write through stdio, whose writes inside the C library cannot be made
    // to fail from here; a full disk then shows at the sync, the close or the rename.
    const Failure failures[] = {
        {FailingCall::fsync, 0, ENOSPC},
        {FailingCall::fsync, 0, EIO},
        {FailingCall::close, 0, EIO},
        {FailingCall::rename, 0, EXDEV},
    };
    for (auto write_output : {write_snapshot, record_two_frames}) {
        for (const Failure& failure : failures) {
            reset_machine();
            TempDir folder;
            fs::path target = folder / "out";
            std::ofstream(target) << "old";
            bool written = true;
            {
                InjectedFailure injected(failure);
                written = write_output(target.string());
            }
            std::string what = "failing call " + std::to_string(static_cast<int>(failure.call));
            EXPECT_FALSE(written) << what;
            EXPECT_TRUE(read_whole_file(target) == "old") << what << ": the old file was replaced";
            EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"out"}) << what;
        }
    }
}

// A write that libpng itself sees fail (here: past the file size limit, as on a full disk) is
// reported once, by the caller, with errno's reason: libpng prints nothing of its own.
TEST(OutputFault, ASnapshotThatLibpngCannotWritePrintsNothing) {
    reset_machine();
    set_mode(ScreenMode::graphics_320x200);
    for (uint32_t i = 0; i < 320 * 200; ++i)
        machine.pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);  // no compression
    TempDir folder;
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 100;
    auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    testing::internal::CaptureStderr();
    setrlimit(RLIMIT_FSIZE, &small);
    bool written = write_snapshot((folder / "shot.png").string());
    setrlimit(RLIMIT_FSIZE, &before);
    std::string printed = testing::internal::GetCapturedStderr();
    signal(SIGXFSZ, previous_handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(last_capture_error(), EFBIG);
    EXPECT_TRUE(folder_entries(folder.path()).empty());
}

}  // namespace
