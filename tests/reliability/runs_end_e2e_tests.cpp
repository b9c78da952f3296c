// Runs that could wait for ever end instead: a wait no key can end, a window with nothing to be
// shown on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_binary.h"
#include "support/xvfb.h"

namespace fs = std::filesystem;

namespace {

const std::string data_dir = PROJECT_DATA_DIR;

// Headless, the settings screen's key loop is a wait that the last scripted key leaves without
// an end: the run ends there as switched off, with the screen it shows.
TEST(RunsEnd, TheSettingsScreenEndsWhenNoScriptedKeyIsLeft) {
    TempDir folder;
    fs::copy_file(data_dir + "/tavik.cfg", folder / "tavik.cfg");
    RunResult result = run_binary(TAVIK_BINARY,
                                  {"--display=none", "--clock=virtual", "--keys=2:M",
                                   "--text-dump=end.txt", data_dir + "/english.txt"},
                                  folder.path(), std::chrono::seconds(60));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(read_whole_file(folder / "end.txt").find("chance of a clear"), std::string::npos)
        << "the settings screen expected:\n"
        << read_whole_file(folder / "end.txt");
}

// An X screen whose depth SDL cannot draw on ends the run with the depths it can.
TEST(RunsEnd, AScreenOfADepthSdlCannotDrawOnSaysWhichDepthsWork) {
    for (int depth : {8, 30}) {
        VirtualDisplay display(640, 480, depth);
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start at depth " << depth;
        Environment environment = display_environment(display.name());
        environment.emplace_back("WAYLAND_DISPLAY", "");
        ChildProcess program(VORTELAN_BINARY,
                             {"--display=window", "--clock=virtual", "--run-ticks=5"}, {},
                             environment);
        EXPECT_EQ(program.wait_for_end(std::chrono::seconds(20)), 1) << depth;
        EXPECT_EQ(program.errors(),
                  "vortelan: cannot open a window: Unknown window pixel format: SDL cannot draw on "
                  "this screen's depth; it can on 24 and 32-bit TrueColor (SDL's x11 video "
                  "driver)\n")
            << depth;
    }
}

// Without a display SDL would open its offscreen driver's window, which nobody can see or close.
TEST(RunsEnd, AWindowWithoutADisplayIsAnError) {
    for (const char* driver : {"", "offscreen"}) {
        ChildProcess program(
            VORTELAN_BINARY, {"--display=window"}, {},
            {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", driver}});
        EXPECT_EQ(program.wait_for_end(std::chrono::seconds(20)), 1) << driver;
        EXPECT_NE(program.errors().find("vortelan: cannot open a window: "), std::string::npos)
            << driver << ": " << program.errors();
    }
}

}  // namespace
