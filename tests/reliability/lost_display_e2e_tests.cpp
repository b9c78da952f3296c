// The X server going away under a window or a screen-saver run: the program ends as a closed
// window ends it, with its snapshot and a complete recording, but with status 1 and a message.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/gif_reader.h"
#include "support/png_reader.h"
#include "support/xvfb.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// The recording opens its file beside run.gif at the first service point: the program is
// showing its picture then.
bool wait_until_running(const TempDir& dir) {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (folder_entries(dir.path()).size() < 2) {  // tavik.cfg, and the recording's file
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(500ms);
    return true;
}

TEST(LostDisplay, EndsWindowAndSaverRunsWithTheirFiles) {
    if (std::string(TAVIK_BINARY).empty()) GTEST_SKIP() << "tavik is not built";
    const std::vector<std::string> modes[] = {{"--display=window"}, {"-root"}};
    for (const std::vector<std::string>& mode : modes) {
        VirtualDisplay display{1024, 768};
        if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start";
        TempDir dir;
        fs::copy_file(std::string(PROJECT_DATA_DIR) + "/tavik.cfg", dir / "tavik.cfg");
        std::vector<std::string> args = mode;
        args.insert(args.end(), {"--snapshot=end.png", "--record=run.gif",
                                 std::string(PROJECT_DATA_DIR) + "/english.txt"});
        Background program(display.name(), TAVIK_BINARY, args, dir);
        ASSERT_TRUE(wait_until_running(dir)) << mode[0] << ": " << program.errors();
        display.stop();
        std::optional<int> status = program.wait_for_end(20s);
        ASSERT_TRUE(status) << mode[0] << ": still running without its display";
        EXPECT_EQ(*status, 1) << mode[0] << ": " << program.errors();
        EXPECT_NE(program.errors().find("tavik: the connection to the display was lost"),
                  std::string::npos)
            << mode[0] << ": " << program.errors();
        PngImage end;
        EXPECT_TRUE(read_png(dir / "end.png", end)) << mode[0];
        EXPECT_EQ(end.width, 320) << mode[0];
        EXPECT_TRUE(read_gif(dir / "run.gif")) << mode[0] << ": the recording is incomplete";
        EXPECT_EQ(read_whole_file(dir / "run.gif").back(), ';') << mode[0];
        EXPECT_EQ(folder_entries(dir.path()),
                  (std::vector<std::string>{"end.png", "run.gif", "tavik.cfg"}))
            << mode[0];
    }
}

}  // namespace
