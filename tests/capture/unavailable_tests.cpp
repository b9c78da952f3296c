// The browser's stand-in for PNG, linked in the real one's place: each picture writes nothing and
// says so, and the launcher links against it, with the recordings, as the browser's build does.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/recording.h"
#include "capture/snapshot.h"
#include "capture/write_error.h"
#include "launcher/run_program.h"
#include "platform/clock.h"
#include "platform/reset.h"
#include "support/temp_dir.h"

namespace {

TEST(UnavailableCaptureTest, EveryPictureWritesNothingAndSaysWhy) {
    reset_machine();
    TempDir folder;
    std::string path = (folder / "picture.png").string();
    for (bool (*write)(const std::string&) : {write_snapshot, write_four_three_picture}) {
        note_capture_error(EIO);
        EXPECT_FALSE(write(path));
        EXPECT_EQ(last_capture_error(), ENOTSUP);
    }
    EXPECT_TRUE(folder_entries(folder.path()).empty());
}

// The launcher as the browser links it: a run that asks for a snapshot and a recording ends with
// status 1, naming the snapshot it could not write and why; the recording is written.
TEST(UnavailableCaptureTest, ARunAskingForFilesSaysTheyCannotBeWritten) {
    reset_machine();
    TempDir folder;
    std::string snapshot = (folder / "end.png").string();
    std::string recording = (folder / "run.gif").string();
    std::vector<std::string> args = {
        "test",          "--display=none",         "--clock=virtual",
        "--run-ticks=2", "--snapshot=" + snapshot, "--record=" + recording};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ProgramInfo info{"test", "", "a program that reads the clock", [] {
                         for (;;) tick_byte();
                     }};
    testing::internal::CaptureStderr();
    int status = run_program(static_cast<int>(args.size()), argv.data(), info);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said, "test: cannot write " + snapshot + ": Operation not supported\n");
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"run.gif"});
}

}  // namespace
