// Recordings of whole runs of the programs: complete however the run ends, as long as the run,
// and ending on the picture of the end snapshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/gif_reader.h"
#include "support/png_reader.h"
#include "support/run_binary.h"

namespace {

// Every way a run ends leaves a complete file whose frames cover the run.
TEST(RecordingRun, TheFileIsCompleteHoweverTheProgramEnds) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        bool with_config;
        int status;
        int centiseconds;  // the end tick plus one, at 65536/1193182 s a tick; 0: no file
    };
    const std::vector<Case> cases = {
        {"run-ticks", {"--run-ticks=300"}, true, 0, 1653},
        {"Esc", {"--run-ticks=2000", "--keys=150:Esc"}, true, 0, 829},
        // A bad input stops the run before it draws: there is nothing to record.
        {"error stop on a missing tavik.cfg", {"--run-ticks=300"}, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        if (c.with_config)
            std::filesystem::copy_file(std::filesystem::path(PROJECT_DATA_DIR) / "tavik.cfg",
                                       folder / "tavik.cfg");
        std::vector<std::string> args = {"--display=none", "--clock=virtual",
                                         "--record=" + (folder / "run.gif").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(std::string(PROJECT_DATA_DIR) + "/english.txt");
        // No config folder to fall back on: without its own tavik.cfg the run stops.
        RunResult result = run_binary(TAVIK_BINARY, args, folder.path(), std::chrono::seconds(120),
                                      no_config_folder);
        EXPECT_EQ(result.status, c.status) << result.err;
        if (c.centiseconds == 0) {
            EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{});
            continue;
        }
        Gif gif = read_gif(folder / "run.gif");
        ASSERT_TRUE(gif);
        EXPECT_GE(gif->ImageCount, 1);
        EXPECT_EQ(total_delay(gif.get()), c.centiseconds);
    }
}

TEST(RecordingRun, ARunEndedByRunTicksPlaysToItsEndTickAndOneMore) {
    TempDir folder;
    RunResult result =
        run_binary(VORTELAN_BINARY, {"--display=none", "--clock=virtual", "--run-ticks=400",
                                     "--record=" + (folder / "run.gif").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    Gif gif = read_gif(folder / "run.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, 640);
    EXPECT_EQ(gif->SHeight, 480);
    EXPECT_EQ(total_delay(gif.get()), 2202);  // 401 ticks
}

// The recording's last picture is the screen the run left behind, pixel for pixel, stretched to
// 640x480 by nearest neighbour or at its own size: palette effects with their own tables,
// frames with kept pixels, the switch back to the text screen.
TEST(RecordingRun, TheLastPictureIsTheSnapshot) {
    const std::vector<std::vector<std::string>> cases = {
        {"--run-ticks=300", "--keys=3:Space,110:Space"},
        {"--run-ticks=200", "--keys=150:Esc"},
        {"--record-size=native", "--run-ticks=300", "--keys=3:Space,110:Space"},
        {"--record-size=native", "--run-ticks=200", "--keys=150:Esc"},
    };
    for (const std::vector<std::string>& options : cases) {
        SCOPED_TRACE(options.back());
        TempDir folder;
        std::filesystem::copy_file(std::filesystem::path(PROJECT_DATA_DIR) / "tavik.cfg",
                                   folder / "tavik.cfg");
        std::vector<std::string> args = {"--display=none", "--clock=virtual",
                                         "--record=" + (folder / "run.gif").string(),
                                         "--snapshot=" + (folder / "end.png").string()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(std::string(PROJECT_DATA_DIR) + "/english.txt");
        RunResult result = run_binary(TAVIK_BINARY, args, folder.path());
        ASSERT_EQ(result.status, 0) << result.err;
        Gif gif = read_gif(folder / "run.gif");
        PngImage snapshot;
        ASSERT_TRUE(gif);
        ASSERT_TRUE(read_png(folder / "end.png", snapshot));
        bool native = options.front() == "--record-size=native";
        int width = gif->SWidth, height = gif->SHeight;
        ASSERT_EQ(width, native ? snapshot.width : 640);
        ASSERT_EQ(height, native ? snapshot.height : 480);
        std::vector<uint32_t> picture = last_picture(gif.get());
        // Each pixel shows the snapshot's pixel under its centre.
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                auto [red, green, blue] =
                    snapshot.rgb_at((2 * x + 1) * snapshot.width / (2 * width),
                                    (2 * y + 1) * snapshot.height / (2 * height));
                uint32_t expected = static_cast<uint32_t>(red) << 16 | green << 8 | blue;
                wrong += picture[y * width + x] != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
