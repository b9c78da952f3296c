// The pixel batch against plot and read_pixel, whose rules it must keep exactly.
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"
#include "platform/pixels.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

struct Point {
    double x, y;
};

// Whole and fractional, ties either way, every edge, off each side and far off.
const std::vector<Point> points = {{0, 0},         {319, 199},   {2.5, 3.5}, {-0.5, 0.49},
                                   {318.5, 198.5}, {319.5, 0},   {-0.51, 0}, {0, 199.5},
                                   {0, -1},        {639, 479},   {640, 5},   {1e300, -1e300},
                                   {17, 42},       {10.51, 1.5}, {-3, 700},  {100.25, 99.75}};

// All that a run leaves behind and both ways of drawing must agree on: the picture, the current
// point, the two counters and the values read back.
struct Outcome {
    std::vector<uint8_t> pixels;
    double current_x, current_y;
    uint64_t writes, calls;
    std::vector<int> reads;
};

// Copies the pixels out of the machine, so the result outlives the next reset_machine.
Outcome outcome(std::vector<int> reads) {
    return {{machine.pixels.begin(), machine.pixels.end()},
            machine.current_x,
            machine.current_y,
            machine.screen_writes,
            machine.draw_calls,
            std::move(reads)};
}

void expect_same(const Outcome& a, const Outcome& b) {
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(a.current_x, b.current_x);
    EXPECT_EQ(a.current_y, b.current_y);
    EXPECT_EQ(a.writes, b.writes);
    EXPECT_EQ(a.calls, b.calls);
    EXPECT_EQ(a.reads, b.reads);
}

// Plots every point in turn (colour 0x1A0 + its number, so the mode's mask shows) and reads
// it back, through the public calls and through one batch.
Outcome through_calls(ScreenMode mode) {
    // Both runs start from a reset, so the counters can be compared as absolute values.
    reset_machine();
    set_mode(mode);
    std::vector<int> reads;
    for (size_t i = 0; i < points.size(); ++i) {
        plot(points[i].x, points[i].y, 0x1A0 + static_cast<int>(i));
        reads.push_back(read_pixel(points[i].x, points[i].y));
    }
    return outcome(reads);
}

Outcome through_batch(ScreenMode mode) {
    reset_machine();
    set_mode(mode);
    std::vector<int> reads;
    {
        // The inner block ends the batch before outcome() copies the machine, as the batch hands
        // over its counts and current point late.
        PixelBatch batch("plot");
        for (size_t i = 0; i < points.size(); ++i) {
            // Point 5 gets 0x1A5, which is stored as 0xA5 in 256 colours and as 5 in 16.
            batch.plot(points[i].x, points[i].y, 0x1A0 + static_cast<int>(i));
            reads.push_back(batch.read(points[i].x, points[i].y));
        }
    }
    return outcome(reads);
}

TEST(PixelBatch, DrawsReadsAndCountsAsThePublicCalls) {
    // The sizes differ too: (639, 479) is a pixel only in the larger mode, and 319.5 rounds to
    // 320, which is off the screen only in the smaller.
    for (ScreenMode mode : {ScreenMode::graphics_320x200, ScreenMode::graphics_640x480}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // The two arguments may be evaluated in either order; each run resets the machine, so
        // neither sees the other's drawing.
        expect_same(through_batch(mode), through_calls(mode));
    }
}

TEST(PixelBatch, WholeCoordinatesMatchTheirRealForms) {
    reset_machine();
    set_mode(ScreenMode::graphics_320x200);
    PixelBatch batch("plot");
    for (auto [x, y] : {std::pair{0, 0}, {319, 199}, {320, 0}, {-1, 5}, {5, 200}, {7, -1}}) {
        batch.plot(x, y, 33);
        EXPECT_EQ(batch.read(x, y), batch.read(double(x), double(y)));
        // The batch is still open here, so a pixel it draws must be visible to read_pixel at once.
        EXPECT_EQ(batch.read(x, y), read_pixel(x, y));
    }
    EXPECT_EQ(batch.read(319, 199), 33);
    EXPECT_EQ(batch.read(320, 0), -1);
}

TEST(PixelBatch, HandsOverItsCountsAndPointOnlyWhenItDrew) {
    reset_machine();
    set_mode(ScreenMode::graphics_640x480);
    // Neither the mode's centre nor the x read below, so a point wrongly handed over would show.
    machine.current_x = 3;
    uint64_t writes = machine.screen_writes, calls = machine.draw_calls;
    {
        PixelBatch batch("plot");
        EXPECT_EQ(batch.read(1, 1), 0);
    }
    EXPECT_EQ(machine.current_x, 3);
    EXPECT_EQ(machine.screen_writes, writes);
    EXPECT_EQ(machine.draw_calls, calls);
}

// A reset machine is in text mode, and the constructor itself ends the program, before anything is
// plotted.
TEST(PixelBatch, StopsInTextMode) {
    reset_machine();
    EXPECT_THROW(PixelBatch("plot"), ProgramEnd);
}

}  // namespace
