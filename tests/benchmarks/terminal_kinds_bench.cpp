// What one terminal frame costs for each kind of terminal: a 640x480 picture wholly changed
// (every colour changes each frame) drawn on a pseudo-terminal of 160x50 cells of 8x16 pixels.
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
#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

// Squares of 16x16 pixels whose index is the sum of their column and row, modulo 16: pixel (40,
// 20) gets 2 + 1 = 3. All 16 indexes are on the screen, so a change to the whole palette changes
// every pixel.
void draw_grid_picture() {
    reset_machine();
    set_mode(ScreenMode::graphics_640x480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            machine.pixels[y * 640 + x] = static_cast<uint8_t>((x / 16 + y / 16) & 15);
}

// Leaves the pixels alone and moves only the palette. Red is one step further each frame and wraps
// from 63 to 0, so no entry keeps its colour from one frame to the next; green stays within 0 to
// 60.
void change_colours(int frame) {
    for (int index = 0; index < 16; ++index) {
        machine.palette[index] = {static_cast<uint8_t>((frame + index) & 63),
                                  static_cast<uint8_t>(index * 4), 0};
        mark_colour(index);  // as set_palette marks it
    }
    ++machine.screen_writes;
}

// Standard output on a pseudo-terminal of 160x50 cells, each cell_size times 8x16 pixels, whose
// other side is read and counted.
class CountingTerminal {
public:
    explicit CountingTerminal(int cell_size) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        // The order is rows, columns, width and height in pixels. A cell_size of 2 gives
        // 2560x1600, which holds 480 rows three times (1440) but not four.
        winsize size{50, 160, static_cast<unsigned short>(160 * 8 * cell_size),
                     static_cast<unsigned short>(50 * 16 * cell_size)};
        ioctl(slave_, TIOCSWINSZ, &size);
        // Text still buffered belongs to the real standard output, so it must leave before the
        // descriptor is redirected.
        std::fflush(stdout);
        saved_stdout_ = dup(STDOUT_FILENO);
        dup2(slave_, STDOUT_FILENO);
        // Without a reader the pseudo-terminal's buffer would fill and writes to standard output
        // would block.
        drain_ = std::thread([this] {
            char bytes[65536];
            while (!stop_) {
                pollfd input{master_, POLLIN, 0};
                // The wait ends after 10 ms even without input, so the thread sees stop_ soon
                // after it is set.
                if (poll(&input, 1, 10) <= 0) continue;
                ssize_t count = read(master_, bytes, sizeof bytes);
                if (count > 0) bytes_ += static_cast<size_t>(count);
            }
        });
    }
    // Standard output goes back first; the thread is joined before master_ closes, since it reads
    // from that descriptor until it ends.
    ~CountingTerminal() {
        dup2(saved_stdout_, STDOUT_FILENO);
        close(saved_stdout_);
        close(slave_);
        stop_ = true;
        drain_.join();
        close(master_);
    }
    // Counts what the thread has read so far, which can lag behind what was written.
    size_t bytes() const { return bytes_; }

private:
    int master_ = -1, slave_ = -1, saved_stdout_ = -1;
    std::thread drain_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> bytes_{0};
};

// cell_size 2 gives 16x32-pixel cells, as tmux reports: the sixel picture is three times the
// 640x480 screen each way, not once.
void BM_TerminalKindFrame(benchmark::State& state, TerminalColours colours, TerminalPixels pixels,
                          const char* locale, int cell_size = 1) {
    setenv("LC_ALL", locale, 1);
    draw_grid_picture();
    size_t sent = 0;
    int frame = 0;
    {
        // Declared before the host, so it is destroyed after it, and standard output is restored
        // before the block ends.
        CountingTerminal terminal(cell_size);
        HostSettings settings{.display = "terminal", .program_name = "benchmark"};
        settings.terminal_colours = colours;
        settings.terminal_pixels = pixels;
        auto host = make_terminal_host(settings).host;
        host->show();  // the first frame clears the screen: not counted
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        size_t before = terminal.bytes();
        for (auto _ : state) {
            change_colours(++frame);
            host->show();
        }
        // Gives the thread time to read the last frame; the count is taken before close() so that
        // nothing written there is included.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sent = terminal.bytes() - before;
        host->close();
    }
    unsetenv("LC_ALL");
    // frame was raised once per iteration, so it is the number of frames counted.
    state.counters["bytes_per_frame"] = static_cast<double>(sent) / frame;
}

using C = TerminalColours;
using P = TerminalPixels;
BENCHMARK_CAPTURE(BM_TerminalKindFrame, blocks_24bit, C::direct, P::blocks, "C.UTF-8")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalKindFrame, blocks_256, C::palette256, P::blocks, "C.UTF-8")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalKindFrame, blocks_16, C::ansi16, P::blocks, "C.UTF-8")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalKindFrame, ascii_16, C::ansi16, P::blocks, "C")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalKindFrame, ascii_mono, C::mono, P::blocks, "C")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalKindFrame, sixel, C::direct, P::sixel, "C.UTF-8")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalKindFrame, sixel_3x, C::direct, P::sixel, "C.UTF-8", 2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalKindFrame, kitty, C::direct, P::kitty, "C.UTF-8")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TerminalKindFrame, kitty_3x, C::direct, P::kitty, "C.UTF-8", 2)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
