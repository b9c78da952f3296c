// What one presentation costs: a window frame (needs DISPLAY, e.g. Xvfb) and a terminal frame
// drawn on a pseudo-terminal of 160x50 cells, each for three changes of the screen: every colour
// of a 640x480 picture, a 16x16 block of it, one character of the text mode.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "hosts/terminal/terminal.h"
#include "hosts/window/window.h"
#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

enum Change { every_colour, a_block, a_character };

// A picture of 16x16 squares in 16 colours, or a text screen full of letters.
void draw_test_screen(Change change) {
    reset_machine();
    if (change == a_character) {
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column)
                text_cell(row, column) = {static_cast<uint8_t>('A' + (row + column) % 26), 0x1E};
        mark_all_rows();
        return;
    }
    set_mode(ScreenMode::graphics_640x480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            machine.pixels[y * 640 + x] = static_cast<uint8_t>((x / 16 + y / 16) & 15);
    mark_all_rows();
}

// Changes the screen as drawing does, marking what changed in the record of changes: the 16
// colours (which re-colours every cell), a block moving along a row, a character along a row.
void change_screen(Change change, int frame) {
    if (change == every_colour) {
        for (int index = 0; index < 16; ++index) {
            machine.palette[index] = {static_cast<uint8_t>((frame + index) & 63), 0, 0};
            mark_colour(index);
        }
    } else if (change == a_block) {
        int left = frame * 16 % 624, top = 232;
        for (int y = top; y < top + 16; ++y)
            for (int x = left; x < left + 16; ++x)
                machine.pixels[y * 640 + x] = static_cast<uint8_t>((frame & 15) | 1);
        mark_rows(top, top + 16);
    } else {
        text_cell(13, frame % 80 + 1) = {static_cast<uint8_t>('a' + frame % 26), 0x1E};
        mark_rows(12 * 16, 13 * 16);
    }
    ++machine.screen_writes;
}

void BM_WindowPresentation(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    auto change = static_cast<Change>(state.range(0));
    draw_test_screen(change);
    auto window =
        make_window_host(HostSettings{.display = "window", .program_name = "benchmark"}).host;
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        change_screen(change, ++frame);
        window->show();
    }
    window->close();
}
BENCHMARK(BM_WindowPresentation)
    ->DenseRange(every_colour, a_character)
    ->Unit(benchmark::kMicrosecond);

void BM_TerminalFrame(benchmark::State& state) {
    auto change = static_cast<Change>(state.range(0));
    draw_test_screen(change);
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize size{50, 160, 0, 0};
    ioctl(slave, TIOCSWINSZ, &size);
    std::fflush(stdout);
    int saved_stdout = dup(STDOUT_FILENO);
    dup2(slave, STDOUT_FILENO);
    std::atomic<bool> stop{false};
    std::atomic<size_t> bytes_sent{0};
    std::thread drain([&] {
        char bytes[65536];
        while (!stop) {
            pollfd input{master, POLLIN, 0};
            if (poll(&input, 1, 10) <= 0) continue;
            ssize_t count = read(master, bytes, sizeof bytes);
            if (count > 0) bytes_sent += static_cast<size_t>(count);
        }
    });
    auto terminal =
        make_terminal_host(HostSettings{.display = "terminal", .program_name = "benchmark"}).host;
    int frame = 0;
    for (auto _ : state) {
        change_screen(change, ++frame);
        terminal->show();
    }
    terminal->close();
    terminal.reset();
    dup2(saved_stdout, STDOUT_FILENO);
    close(saved_stdout);
    close(slave);
    stop = true;
    drain.join();
    close(master);
    state.counters["bytes_per_frame"] = static_cast<double>(bytes_sent) / frame;
}
BENCHMARK(BM_TerminalFrame)->DenseRange(every_colour, a_character)->Unit(benchmark::kMicrosecond);

}  // namespace
