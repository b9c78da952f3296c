// The programs on a pseudo-terminal that the test holds: one that stops reading (a stalled ssh
// link) still lets SIGINT, SIGTERM and SIGHUP end them at once with their files, and a key
// sequence that never ends is dropped while the picture goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/png_reader.h"
#include "support/pty_program.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Program {
    const char* name;
    std::string binary;
    std::vector<std::string> tail;
};

const Program programs[] = {
    {"tavik", TAVIK_BINARY, {std::string(PROJECT_DATA_DIR) + "/english.txt"}},
    {"vortelan", VORTELAN_BINARY, {}},
};

// Full colour on blocks, so every frame is large and no answer of the terminal is waited for.
std::vector<std::string> terminal_run(const Program& program, const fs::path& folder) {
    fs::copy_file(std::string(PROJECT_DATA_DIR) + "/tavik.cfg", folder / "tavik.cfg");
    std::vector<std::string> args{"--display=terminal", "--terminal-colours=24bit",
                                  "--terminal-pixels=blocks", "--snapshot=end.png"};
    args.insert(args.end(), program.tail.begin(), program.tail.end());
    return args;
}

constexpr const char* alternate_screen = "\x1b[?1049h";

TEST(StalledTerminal, SignalsEndTheProgramsWithinASecondWithTheirFiles) {
    for (const Program& program : programs) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            std::string what = std::string(program.name) + " " + strsignal(signal);
            TempDir folder;
            PtyProgram run(program.binary, terminal_run(program, folder.path()), folder.path());
            ASSERT_TRUE(run.read_until(alternate_screen, 10s)) << what << ": never drew";
            // From here on nothing reads the terminal: the program's frames fill it. Some of
            // tavik's effects change few cells a frame, so that may take until a busier one.
            ASSERT_TRUE(run.wait_until_full(90s)) << what << ": the terminal never filled";
            kill(run.pid(), signal);
            std::optional<int> status = run.wait_for_end(1s);
            ASSERT_TRUE(status) << what << ": still running a second after the signal";
            EXPECT_EQ(*status, 128 + signal) << what;
            PngImage end;
            EXPECT_TRUE(read_png(folder / "end.png", end)) << what << ": no snapshot";
        }
    }
}

// ESC [ and then megabytes of "1;" on the keyboard: the program takes them as fast as they come
// and goes on drawing, its memory does not grow with them, and a key after them is a key.
TEST(StalledTerminal, AKeySequenceThatNeverEndsIsDroppedAndThePictureGoesOn) {
    const Program& tavik = programs[0];
    TempDir folder;
    PtyProgram run(tavik.binary, terminal_run(tavik, folder.path()), folder.path());
    ASSERT_TRUE(run.read_until(alternate_screen, 10s)) << "never drew";
    long memory_before = run.status_kb("VmRSS");
    ASSERT_GT(memory_before, 0);

    // The keyboard's writes never wait for ever, so the test ends whatever the program does.
    fcntl(run.master(), F_SETFL, fcntl(run.master(), F_GETFL) | O_NONBLOCK);
    // The flood goes on until it has brought megabytes and the picture has changed meanwhile.
    constexpr size_t flood_bytes = 8 << 20, picture_bytes = 4096;
    std::atomic<bool> enough{false};
    std::atomic<size_t> sent{0};
    std::thread keyboard([&] {
        std::string block = "\x1b[";
        while (block.size() < 65536) block += "1;";
        while (!enough) {
            ssize_t written = write(run.master(), block.data(), block.size());
            if (written < 0 && errno == EAGAIN) {
                pollfd keyboard_side{run.master(), POLLOUT, 0};
                poll(&keyboard_side, 1, 50);
                continue;
            }
            if (written <= 0) break;
            sent += static_cast<size_t>(written);
            block.erase(0, block[0] == '\x1b' ? 2 : 0);
        }
    });
    size_t drawn_in_flood = 0;
    auto deadline = Clock::now() + 60s;
    while (!(sent >= flood_bytes && drawn_in_flood >= picture_bytes) && Clock::now() < deadline) {
        bool flooding = sent > 65536;
        size_t drawn = run.read_some(50);
        if (flooding) drawn_in_flood += drawn;
    }
    enough = true;
    keyboard.join();
    long memory_after = run.status_kb("VmHWM");
    ASSERT_GE(sent, flood_bytes) << "the key bytes were not read within 60 s";
    ASSERT_GE(drawn_in_flood, picture_bytes) << "the picture stood still";
    EXPECT_LT(memory_after - memory_before, 4096) << "kB grown with " << sent << " key bytes";

    // Esc after the flood ends the program as Esc does.
    ASSERT_TRUE(run.type("\x1b", 10s)) << "Esc could not be typed";
    auto end_deadline = Clock::now() + 10s;
    std::optional<int> status;
    while (!(status = run.wait_for_end(0ms)) && Clock::now() < end_deadline) run.read_some(10);
    ASSERT_TRUE(status) << "Esc after the flood did not end tavik";
    EXPECT_EQ(*status, 0);
    PngImage end;
    EXPECT_TRUE(read_png(folder / "end.png", end));
}

}  // namespace
