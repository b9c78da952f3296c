/*
 * Checks draw_strokes, which moves a pen from the machine's current point by letters with optional
 * counts and lights pixels in machine.stroke_colour. The expected pixels are written relative to
 * the starting point; pixels_of scans the screen into the same form, and both sides are sorted
 * because vectors compare in order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// The pixels of a colour relative to (left, top), sorted by x, then y.
Pixels pixels_of(int colour, int left, int top) {
    Pixels found;
    for (int y = 0; y < machine.height; ++y)
        for (int x = 0; x < machine.width; ++x)
            if (machine.pixels[y * machine.width + x] == colour)
                found.emplace_back(x - left, y - top);
    // The scan runs row by row, so its own order is by y first.
    std::sort(found.begin(), found.end());
    return found;
}

Pixels sorted(Pixels pixels) {
    std::sort(pixels.begin(), pixels.end());
    return pixels;
}

class StrokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        set_mode(ScreenMode::graphics_640x480);
    }
    // Puts the pen at (x, y) without changing the picture.
    static void pen_at(int x, int y) { plot(x, y, read_pixel(x, y)); }
};

TEST_F(StrokeTest, DigitGlyphsLightExactlyTheirPixels) {
    struct Case {
        const char* strokes;
        Pixels lit;
    };
    // In the first glyph, nd1 lights (0, 1) and returns to the start, r3 and d2 reach (3, 2), g1
    // goes down and left to (2, 3), and d1g1d1 ends at (1, 6).
    const Case glyphs[] = {
        {"c15nd1r3d2g1d1g1d1",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {3, 1}, {3, 2}, {2, 3}, {2, 4}, {1, 5}, {1, 6}}},
        {"c15nr3d2f1r1f1d1g1l1h1",
         {{0, 0},
          {1, 0},
          {2, 0},
          {3, 0},
          {0, 1},
          {0, 2},
          {1, 3},
          {2, 3},
          {3, 4},
          {0, 5},
          {3, 5},
          {1, 6},
          {2, 6}}},
        {"c15bd2u1e1r1f1d1g1l1g1d1f1r1e1u1",
         {{1, 0},
          {2, 0},
          {0, 1},
          {3, 1},
          {0, 2},
          {3, 2},
          {1, 3},
          {2, 3},
          {0, 4},
          {3, 4},
          {0, 5},
          {3, 5},
          {1, 6},
          {2, 6}}},
    };
    for (const Case& glyph : glyphs) {
        SCOPED_TRACE(glyph.strokes);
        clear_screen();
        fill_box(40, 60, 60, 80, 8);
        // A colour other than the string's own: c15 must take effect before the first pixel, so no
        // 4 may appear.
        machine.stroke_colour = 4;
        pen_at(45, 64);
        draw_strokes(glyph.strokes);
        EXPECT_EQ(pixels_of(15, 45, 64), sorted(glyph.lit));
        EXPECT_EQ(pixels_of(4, 45, 64), Pixels{});
    }
}

TEST_F(StrokeTest, MovesAndPrefixes) {
    struct Case {
        const char* strokes;
        Pixels lit;
        std::pair<int, int> end;
    };
    // A move without a number goes one pixel, and u0 lights just the starting one. After b the pen
    // moves without drawing, after n it returns to where it was. Case, spaces and tabs do not
    // matter, even inside a number: "b r 1 2 u" moves 12.
    const Case cases[] = {
        {"u0", {{0, 0}}, {0, 0}},
        {"R", {{0, 0}, {1, 0}}, {1, 0}},
        {"l", {{-1, 0}, {0, 0}}, {-1, 0}},
        {"BR2 d\t1", {{2, 0}, {2, 1}}, {2, 1}},
        {"nr2d", {{0, 0}, {1, 0}, {2, 0}, {0, 1}}, {0, 1}},
        {"bnr5", {}, {0, 0}},
        {"bu0", {}, {0, 0}},
        {"E2", {{0, 0}, {1, -1}, {2, -2}}, {2, -2}},
        {"f1g1h1", {{0, 0}, {1, 1}, {0, 2}, {-1, 1}}, {-1, 1}},
        {"b r 1 2 u", {{12, 0}, {12, -1}}, {12, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strokes);
        clear_screen();
        // Set directly, since plotting here would light a pixel that "bnr5" expects to stay dark.
        machine.current_x = 100;
        machine.current_y = 100;
        draw_strokes(c.strokes);
        EXPECT_EQ(pixels_of(default_colour, 100, 100), sorted(c.lit));
        EXPECT_EQ(machine.current_x, 100 + c.end.first);
        EXPECT_EQ(machine.current_y, 100 + c.end.second);
    }
}

TEST_F(StrokeTest, ColourCommand) {
    // No pen is placed first: set_mode leaves the current point at the centre, (320, 240) here and
    // (160, 100) in the smaller mode.
    draw_strokes("c5u0");
    EXPECT_EQ(read_pixel(320, 240), 5);
    EXPECT_EQ(machine.stroke_colour, 5);
    draw_strokes("C 20 R1");  // above 15 in 16 colours acts as 15
    EXPECT_EQ(read_pixel(321, 240), 15);
    EXPECT_EQ(machine.stroke_colour, 15);

    set_mode(ScreenMode::graphics_320x200);
    draw_strokes("c300u0");  // the low 8 bits count
    EXPECT_EQ(read_pixel(160, 100), 300 & 0xFF);
}

TEST_F(StrokeTest, MalformedStringsStopNamingTheCommands) {
    // An unknown letter, a colour without its number, a prefix with no move after it, too large a
    // colour number and a minus sign. The report quotes the whole string, not just the bad part.
    for (const char* bad : {"r1x2", "c", "cr1", "b", "r1n", "c99999", "u-1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(draw_strokes(bad), ProgramEnd);
        EXPECT_EQ(last_error_report(),
                  "Illegal function call: draw_strokes \"" + std::string(bad) + "\"");
    }
    // In text mode even a well-formed string ends the program.
    set_mode(ScreenMode::text_80x25);
    EXPECT_THROW(draw_strokes("u0"), ProgramEnd);
}

}  // namespace
