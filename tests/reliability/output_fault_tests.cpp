// A snapshot or recording that fails, wherever it fails, leaves the file it would replace as it
// was and nothing beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/recording.h"
#include "capture/snapshot.h"
#include "failing_calls.h"
#include "platform/machine.h"
#include "platform/reset.h"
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

}  // namespace
