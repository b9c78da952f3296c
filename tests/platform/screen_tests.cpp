/*
 * Checks how plot and read_pixel turn real coordinates and colour numbers into pixels, and what
 * they leave in the machine's current point and counters. The fixture resets the machine into text
 * mode, where plot ends the program, so a test that draws must call set_mode first. The rounding
 * function is also tested alone, without a machine.
 */
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/numbers.h"
#include "platform/program.h"
#include "platform/raster.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

class ScreenPixelTest : public ::testing::Test {
protected:
    void SetUp() override { reset_machine(); }
};

TEST_F(ScreenPixelTest, CoordinatesRoundToNearestWithTiesToEven) {
    set_mode(ScreenMode::graphics_320x200);
    struct Case {
        double x, y;
        int pixel_x, pixel_y;
    };
    for (Case c : {Case{2.5, 3.5, 2, 4}, Case{-0.5, 0.49, 0, 0}, Case{10.51, 1.5, 11, 2},
                   Case{318.5, 198.5, 318, 198}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Without this a pixel left by an earlier case could satisfy the reads.
        clear_screen();
        plot(c.x, c.y, 7);
        EXPECT_EQ(read_pixel(c.pixel_x, c.pixel_y), 7);
        EXPECT_EQ(read_pixel(c.x, c.y), 7);
        EXPECT_EQ(machine.current_x, c.pixel_x);
        EXPECT_EQ(machine.current_y, c.pixel_y);
    }
}

TEST(PixelCoordinate, RoundsAsRoundEvenAndStaysWithinTheLimit) {
    // Quarter steps from -20000 to 20000 take in each tie in that range and a value on either side
    // of it.
    for (int quarter = -80000; quarter <= 80000; ++quarter)
        ASSERT_EQ(pixel_coordinate(quarter / 4.0), round_even(quarter / 4.0)) << quarter / 4.0;
    // The first value is the largest double below 0.5: adding 0.5 and truncating would give 1
    // instead of 0.
    for (double v : {0.49999999999999994, -0.49999999999999994, 1e7 + 0.5, 1e7 + 1.5, -16777215.5,
                     16777215.5, 0x1p24 - 0.25})
        EXPECT_EQ(pixel_coordinate(v), round_even(v)) << v;
    // Values beyond the limit are held at 2^24 either way, so huge coordinates still fit an int.
    EXPECT_EQ(pixel_coordinate(1e300), 1 << 24);
    EXPECT_EQ(pixel_coordinate(-1e300), -(1 << 24));
}

TEST_F(ScreenPixelTest, OnlyTheModesColourBitsCount) {
    set_mode(ScreenMode::graphics_320x200);
    plot(1, 1, 0x1A5);
    EXPECT_EQ(read_pixel(1, 1), 0xA5);
    plot(2, 1, -1);
    EXPECT_EQ(read_pixel(2, 1), 0xFF);
    set_mode(ScreenMode::graphics_640x480);
    plot(1, 1, 0xA5);
    EXPECT_EQ(read_pixel(1, 1), 0x05);
    plot(639, 479);
    EXPECT_EQ(read_pixel(639, 479), default_colour);
}

TEST_F(ScreenPixelTest, OffScreenPlotDrawsNothingButMovesTheCurrentPoint) {
    set_mode(ScreenMode::graphics_320x200);
    uint64_t writes = machine.screen_writes, calls = machine.draw_calls;
    // These round to x 320, x -1, y 200 and y -1, each one pixel outside.
    for (auto [x, y] : {std::pair{319.5, 0.0}, {-0.51, 0.0}, {0.0, 199.5}, {0.0, -1.0}}) {
        plot(x, y, 9);
        EXPECT_EQ(read_pixel(x, y), -1);
    }
    EXPECT_EQ(machine.current_x, 0);
    EXPECT_EQ(machine.current_y, -1);
    EXPECT_EQ(machine.screen_writes, writes);
    // All four calls count as drawing although none wrote a pixel.
    EXPECT_EQ(machine.draw_calls, calls + 4);
    for (uint8_t pixel : machine.pixels) ASSERT_EQ(pixel, 0);
}

TEST_F(ScreenPixelTest, ReadPixelChangesNothing) {
    set_mode(ScreenMode::graphics_640x480);
    plot(5, 6, 3);
    uint64_t writes = machine.screen_writes;
    EXPECT_EQ(read_pixel(5, 6), 3);
    EXPECT_EQ(read_pixel(640, 6), -1);
    // Still 5 after a read at x 640: reading does not move the current point.
    EXPECT_EQ(machine.current_x, 5);
    EXPECT_EQ(machine.screen_writes, writes);
}

TEST_F(ScreenPixelTest, TextModeHasNoPixels) {
    EXPECT_EQ(read_pixel(0, 0), -1);
    EXPECT_THROW(plot(0, 0, 1), ProgramEnd);
    EXPECT_EQ(last_error_report(), "Illegal function call: plot");
}

}  // namespace
