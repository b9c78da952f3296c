#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launcher/start_hints.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const ProgramInfo tavik_like{"tavik", "LANGUAGE-FILE", "", nullptr, "tavik.cfg"};

// An error stop after the folder it runs in was removed (a save there fails) names no folder and
// offers no copy of the settings file: only why the folder cannot be found.
TEST(StartHints, AFolderRemovedUnderTheRunIsSaidToBeGone) {
    fs::path start = fs::current_path();
    {
        TempDir gone;
        fs::current_path(gone.path());
        fs::remove(gone.path());
        testing::internal::CaptureStderr();
        print_start_hints(tavik_like, 1);
        std::string printed = testing::internal::GetCapturedStderr();
        fs::current_path(start);
        EXPECT_EQ(printed,
                  "tavik: the folder it runs in cannot be found (No such file or directory)\n");
    }
}

}  // namespace
