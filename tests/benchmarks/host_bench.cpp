// What one presentation costs: a window frame (needs DISPLAY, e.g. Xvfb) and a terminal frame
// drawn on a pseudo-terminal of 160x50 cells, each with the whole 640x480 picture changed.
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

// A changing picture: every frame the 16 colours change, which re-colours every cell, and are
// marked in the record of changes as set_palette marks them.
void draw_test_picture() {
    reset_machine();
    set_mode(ScreenMode::graphics_640x480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            machine.pixels[y * 640 + x] = static_cast<uint8_t>((x / 16 + y / 16) & 15);
}

void change_picture(int frame) {
    for (int index = 0; index < 16; ++index) {
        machine.palette[index] = {static_cast<uint8_t>((frame + index) & 63), 0, 0};
        mark_colour(index);
        ++machine.palette_writes;
    }
    ++machine.screen_writes;
}

void BM_WindowPresentation(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    draw_test_picture();
    auto window = make_window_host(HostSettings{.display = "window", .program_name = "benchmark"});
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        change_picture(++frame);
        window->show();
    }
    window->close();
}
BENCHMARK(BM_WindowPresentation)->Unit(benchmark::kMicrosecond);

void BM_TerminalFrame(benchmark::State& state) {
    draw_test_picture();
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
        make_terminal_host(HostSettings{.display = "terminal", .program_name = "benchmark"});
    int frame = 0;
    for (auto _ : state) {
        change_picture(++frame);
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
BENCHMARK(BM_TerminalFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
