// The browser's stand-in for capture, linked in the real capture's place: each entry point writes
// nothing and says so, and the launcher links against it as the browser's build links it.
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

TEST(UnavailableCaptureTest, EveryEntryPointWritesNothingAndSaysWhy) {
    reset_machine();
    TempDir folder;
    std::string path = (folder / "run.gif").string();
    set_record_settings({});
    EXPECT_TRUE(finish_recording(0));  // nothing was asked for: nothing failed
    note_capture_error(EIO);
    EXPECT_FALSE(write_snapshot(path));
    EXPECT_EQ(last_capture_error(), ENOTSUP);
    note_capture_error(EIO);
    EXPECT_FALSE(write_four_three_picture(path));
    EXPECT_EQ(last_capture_error(), ENOTSUP);
    note_capture_error(EIO);
    EXPECT_FALSE(start_recording(path, 0));
    EXPECT_EQ(last_capture_error(), ENOTSUP);
    record_screen(1);
    EXPECT_EQ(recording_path(), "");
    EXPECT_FALSE(stop_recording(2));
    set_record_settings({path, RecordSize::native, "test"});
    record_screen(0);
    note_capture_error(EIO);
    EXPECT_FALSE(finish_recording(3));
    EXPECT_EQ(last_capture_error(), ENOTSUP);
    discard_recording();
    set_record_settings({});
    EXPECT_TRUE(folder_entries(folder.path()).empty());
}

// The launcher as the browser links it: a run that asks for a snapshot and a recording ends with
// status 1, naming each file it could not write and why.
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
    for (const std::string& path : {snapshot, recording})
        EXPECT_NE(said.find("test: cannot write " + path + ": Operation not supported\n"),
                  std::string::npos)
            << said;
    EXPECT_TRUE(folder_entries(folder.path()).empty());
}

}  // namespace
