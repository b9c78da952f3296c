// SIGINT, SIGTERM and SIGHUP end either program cleanly, headless and in a window: the end's
// files are written whole and the program then dies of the same signal, as shells expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "support/xvfb.h"

namespace {

struct Program {
    const char* name;
    std::string binary;
    std::vector<std::string> tail;
    int width, height, text_rows;
};

const Program programs[] = {
    {"tavik", TAVIK_BINARY, {std::string(PROJECT_DATA_DIR) + "/english.txt"}, 320, 200, 25},
    {"vortelan", VORTELAN_BINARY, {}, 640, 480, 30},
};

size_t line_count(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Signals each program shown by the host in display, mid-run, and checks the end; the programs
// run with `environment` added to the test's own.
void expect_clean_signal_ends(const std::string& display, const Environment& environment = {}) {
    for (const Program& program : programs) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            std::string what = std::string(program.name) + " " + display + " " + strsignal(signal);
            TempDir folder;
            // The real clock, so that the programs are mid-run when the signal comes.
            std::vector<std::string> args = {"--display=" + display, "--snapshot=end.png",
                                             "--text-dump=end.txt", "--record=run.gif"};
            args.insert(args.end(), program.tail.begin(), program.tail.end());
            std::filesystem::copy_file(std::string(PROJECT_DATA_DIR) + "/tavik.cfg",
                                       folder / "tavik.cfg");
            ChildProcess child(program.binary, args, folder.path(), environment);
            // The recording opens its file beside run.gif at the first service point: the
            // program is running then.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (folder_entries(folder.path()).size() < 2 &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            child.send(signal);
            std::optional<int> status = child.wait_for_end(std::chrono::seconds(20));
            ASSERT_TRUE(status) << what << ": still running";
            EXPECT_EQ(child.end_signal(), signal) << what << ": status " << *status;
            EXPECT_EQ(child.errors(), "") << what;

            PngImage end;
            ASSERT_TRUE(read_png(folder / "end.png", end)) << what;
            EXPECT_EQ(end.width, program.width) << what;
            EXPECT_EQ(end.height, program.height) << what;
            EXPECT_EQ(line_count(read_whole_file(folder / "end.txt")), program.text_rows) << what;
            std::string gif = read_whole_file(folder / "run.gif");
            ASSERT_GT(gif.size(), 13u) << what;
            EXPECT_EQ(gif.substr(0, 6), "GIF89a") << what;
            EXPECT_EQ(gif.back(), ';') << what << ": the recording has no trailer";
        }
    }
}

TEST(Signals, EndTheHeadlessProgramsCleanlyAndAreRaisedAgain) { expect_clean_signal_ends("none"); }

TEST(Signals, EndTheProgramsInAWindowCleanlyAndAreRaisedAgain) {
    VirtualDisplay display(640, 480);
    if (display.name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    expect_clean_signal_ends("window", display_environment(display.name()));
}

}  // namespace
