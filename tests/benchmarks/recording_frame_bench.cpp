// One recorded tick: the screen compared with the pending frame and, when it changed, the frame
// before it written to the GIF. Each kind of change is drawn every tick; the same drawing without
// a recording is the reference. A minute of a program is 1093 ticks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "capture/recording.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

enum Change {
    nothing,       // a tick that draws nothing
    sieve_cells,   // 640x480, 16 colours: a dozen cells recoloured across the screen
    one_colour,    // 320x200, 256 colours: one palette entry changed, its few hundred pixels
    every_colour,  // 320x200: the whole palette turned by one, every pixel a new colour
};

const char* label_of(Change change) {
    switch (change) {
        case nothing:
            return "nothing drawn";
        case sieve_cells:
            return "sieve cells";
        case one_colour:
            return "one colour";
        case every_colour:
            return "every colour";
    }
    return "";
}

// The screen each change starts from: every index on it in diagonal bands.
void start_screen(Change change) {
    reset_machine();
    set_mode(change == sieve_cells ? ScreenMode::graphics_640x480 : ScreenMode::graphics_320x200);
    for (int y = 0; y < machine.height; ++y)
        for (int x = 0; x < machine.width; ++x)
            machine.pixels[y * machine.width + x] =
                static_cast<uint8_t>((x + y) & machine.colour_mask);
    note_drawing();
}

void fill_cell(int left, int top, int colour) {
    constexpr int cell_width = 24, cell_height = 12;
    fill_box(left, top, left + cell_width - 1, top + cell_height - 1, colour);
}

// The palette entry as set_palette takes it, from one number.
int32_t palette_value(int seed) {
    return (seed & 63) | ((seed * 7) & 63) << 8 | ((seed * 13) & 63) << 16;
}

void draw(Change change, int64_t tick) {
    switch (change) {
        case nothing:
            return;
        case sieve_cells:
            for (int cell = 0; cell < 12; ++cell) {
                int number = static_cast<int>((tick * 12 + cell) * 37 % 1000);
                fill_cell(number % 25 * 25, number / 25 * 12, static_cast<int>(1 + tick % 15));
            }
            return;
        case one_colour:  // each round of the 256 entries gives each another colour
            set_palette(static_cast<int>(tick % 256), palette_value(static_cast<int>(tick / 255)));
            return;
        case every_colour:
            for (int index = 0; index < 256; ++index)
                set_palette(index, palette_value(index + static_cast<int>(tick)));
            return;
    }
}

void start_recording_into(const std::string& path, RecordSize size) {
    set_record_settings({.path = path, .size = size, .program = "benchmark"});
}

void bm_recorded_tick(benchmark::State& state) {
    auto change = static_cast<Change>(state.range(0));
    auto size = static_cast<RecordSize>(state.range(1));
    std::string path = (std::filesystem::temp_directory_path() /
                        ("recording-bench-" + std::to_string(getpid()) + ".gif"))
                           .string();
    start_screen(change);
    start_recording_into(path, size);
    int64_t tick = 0;
    record_screen(tick);
    for (auto _ : state) {
        draw(change, ++tick);
        record_screen(tick);
    }
    bool written = finish_recording(tick);
    std::filesystem::remove(path);
    if (!written) state.SkipWithError("the recording could not be written");
    set_record_settings({});
    state.SetLabel(std::string(label_of(change)) +
                   (size == RecordSize::native ? ", native" : ", 4:3"));
    state.SetItemsProcessed(state.iterations());
}

void bm_drawn_tick(benchmark::State& state) {
    auto change = static_cast<Change>(state.range(0));
    start_screen(change);
    int64_t tick = 0;
    for (auto _ : state) {
        draw(change, ++tick);
        benchmark::ClobberMemory();
    }
    state.SetLabel(label_of(change));
    state.SetItemsProcessed(state.iterations());
}

void each_change(benchmark::internal::Benchmark* bench) {
    for (int change : {nothing, sieve_cells, one_colour, every_colour})
        for (auto size : {RecordSize::four_three, RecordSize::native})
            bench->Args({change, static_cast<int>(size)});
}

BENCHMARK(bm_recorded_tick)->Apply(each_change)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_drawn_tick)->DenseRange(nothing, every_colour)->Unit(benchmark::kMicrosecond);

}  // namespace
