#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// The lit pixels, row by row, left to right.
Pixels lit() {
    Pixels found;
    for (int y = 0; y < machine.height; ++y)
        for (int x = 0; x < machine.width; ++x)
            if (machine.pixels[y * machine.width + x] != 0) found.emplace_back(x, y);
    return found;
}

Pixels row_pixels(int y, std::vector<int> xs) {
    Pixels found;
    for (int x : xs) found.emplace_back(x, y);
    return found;
}

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        set_mode(ScreenMode::graphics_320x200);
    }
};

TEST_F(DrawingTest, LinesLightTheNearestPixelsWithBothEnds) {
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    };
    const Case cases[] = {
        {0, 0, 2, 1, {{0, 0}, {1, 0}, {2, 1}}},  // a tie stays with the left end
        {2, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}}},
        {0, 0, 1, 2, {{0, 0}, {0, 1}, {1, 2}}},
        {0, 1, 2, 0, {{0, 1}, {1, 1}, {2, 0}}},  // rising: the tie stays low
        {3, 4, 3, 4, {{3, 4}}},
        {1, 0, 4, 3, {{1, 0}, {2, 1}, {3, 2}, {4, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        clear_screen();
        draw_line(c.x1, c.y1, c.x2, c.y2, 4);
        Pixels got = lit();
        Pixels expected = c.expected;
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
            return std::pair(a.second, a.first) < std::pair(b.second, b.first);
        });
        EXPECT_EQ(got, expected);
        EXPECT_EQ(machine.current_x, c.x2);
        EXPECT_EQ(machine.current_y, c.y2);
    }
}

TEST_F(DrawingTest, EveryLineHasOnePixelPerStepWithinHalfAPixel) {
    std::srand(7);
    for (int n = 0; n < 200; ++n) {
        int x1 = std::rand() % 60, y1 = std::rand() % 60, x2 = std::rand() % 60,
            y2 = std::rand() % 60;
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << "-" << x2 << "," << y2);
        clear_screen();
        draw_line(x1, y1, x2, y2, 1);
        Pixels forward = lit();
        int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        ASSERT_EQ(forward.size(), static_cast<size_t>(std::max(dx, dy) + 1));
        for (auto [x, y] : forward) {
            // Distance from the ideal line along the minor axis.
            double off =
                dx >= dy
                    ? (dx == 0 ? 0 : std::abs(y - (y1 + double(y2 - y1) * (x - x1) / (x2 - x1))))
                    : std::abs(x - (x1 + double(x2 - x1) * (y - y1) / (y2 - y1)));
            EXPECT_LE(off, 0.5);
        }
        clear_screen();
        draw_line(x2, y2, x1, y1, 1);
        EXPECT_EQ(lit(), forward);
    }
}

TEST_F(DrawingTest, StyleMaskRunsFromTheLeftEndOrAVerticalLinesStart) {
    const int16_t every_16th = static_cast<int16_t>(0x8000);
    draw_line(39, 0, 0, 0, 2, every_16th);
    EXPECT_EQ(lit(), row_pixels(0, {0, 16, 32}));

    clear_screen();
    draw_line(0, 39, 0, 0, 2, every_16th);
    EXPECT_EQ(lit(), (Pixels{{0, 7}, {0, 23}, {0, 39}}));

    clear_screen();
    draw_line(0, 0, 19, 0, 2, static_cast<int16_t>(0xC001));  // 1100 0000 0000 0001
    EXPECT_EQ(lit(), row_pixels(0, {0, 1, 15, 16, 17}));

    clear_screen();
    draw_line(0, 0, 30, 0, 2, 0);
    EXPECT_TRUE(lit().empty());
}

TEST_F(DrawingTest, ClippingKeepsThePatternAnchoredToTheLine) {
    const int16_t every_16th = static_cast<int16_t>(0x8000);
    draw_line(-5, 0, 40, 0, 3, every_16th);
    EXPECT_EQ(lit(), row_pixels(0, {11, 27}));

    // Steep, leaving the screen at the top and the bottom.
    clear_screen();
    draw_line(2, -10, 2, 205, 3, every_16th);
    Pixels column = lit();
    ASSERT_FALSE(column.empty());
    EXPECT_EQ(column.front(), std::pair(2, 6));
    EXPECT_EQ(column.back(), std::pair(2, 198));
    EXPECT_EQ(column.size(), 13u);

    // Far off the screen on both ends: only the visible part is drawn, at the right pixels.
    clear_screen();
    draw_line(-100000, -100000, 100000, 100000, 3);
    Pixels diagonal = lit();
    ASSERT_EQ(diagonal.size(), 200u);
    EXPECT_EQ(diagonal.front(), std::pair(0, 0));
    EXPECT_EQ(diagonal.back(), std::pair(199, 199));
}

// A line drawn whole on the large screen, moved by (160, 140), and the pixels of the window it
// then crosses where the small screen lies, moved back: the line as the small screen would show
// it if clipping changed nothing, since a line's pixels and pattern depend only on the offset
// between its ends.
Pixels unclipped_view(int x1, int y1, int x2, int y2, int16_t style) {
    constexpr int left = 160, top = 140;
    set_mode(ScreenMode::graphics_640x480);
    draw_line(x1 + left, y1 + top, x2 + left, y2 + top, 3, style);
    Pixels view;
    for (auto [x, y] : lit())
        if (x >= left && x < left + 320 && y >= top && y < top + 200)
            view.emplace_back(x - left, y - top);
    return view;
}

TEST_F(DrawingTest, ClippedLinesKeepThePixelsAndPatternOfTheWholeLine) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {-30, -20, 300, 215},   // shallow, in through the top, out through the bottom
        {10, 30, 200, -40},     // shallow, rising out through the top
        {-100, 199, 419, 200},  // near-level, off the bottom halfway along
        {-20, 150, 350, 339},   // shallow, in through the left, out through the bottom
        {-10, -100, 330, 339},  // steep, in through the left and top, out through the right
        {50, 300, -30, -100},   // steep, out through the left
        {400, -50, 250, 300},   // steep, in through the right
        {-1, 0, 1, 8},          // steep, on at a tie: its first pixel on the left edge
        {318, 0, 320, 8},       // steep, off at a tie past the right edge
        {-5, 5, 5, -5},         // touches the corner pixel only
        {-10, 3, 3, -10},       // passes the corner off the screen
        {-50, -5, 400, -1},     // along the top, never on it
    };
    const int16_t styles[] = {solid_style, static_cast<int16_t>(0x8000),
                              static_cast<int16_t>(0xF0F0), static_cast<int16_t>(0x5555)};
    for (const Case& c : cases) {
        // Whether the line crosses the screen: a line that does counts as a change even where
        // its mask draws nothing there.
        bool crosses = !unclipped_view(c.x1, c.y1, c.x2, c.y2, solid_style).empty();
        for (int16_t style : styles) {
            SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2
                                            << " style " << style);
            Pixels expected = unclipped_view(c.x1, c.y1, c.x2, c.y2, style);
            set_mode(ScreenMode::graphics_320x200);
            uint64_t writes = machine.screen_writes;
            draw_line(c.x1, c.y1, c.x2, c.y2, 3, style);
            EXPECT_EQ(lit(), expected);
            EXPECT_EQ(machine.screen_writes - writes, crosses ? 1u : 0u);
            EXPECT_EQ(machine.current_x, c.x2);
            EXPECT_EQ(machine.current_y, c.y2);
        }
    }
}

TEST_F(DrawingTest, BoxSidesTakeTheMaskInTurn) {
    // Sides: bottom (4 pixels), top (4), right (3), left (3); the mask runs on across them.
    draw_box(0, 0, 3, 2, 5, static_cast<int16_t>(0xF0F0));
    EXPECT_EQ(lit(), (Pixels{{0, 0}, {3, 0}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}));

    // Every 16th of 10 + 10 + 6 + 6 steps: the bottom's first pixel and the top's seventh; the
    // second box starts its mask afresh and lights the same two.
    clear_screen();
    draw_box(0, 0, 9, 5, 5, static_cast<int16_t>(0x8000));
    draw_box(0, 0, 9, 5, 5, static_cast<int16_t>(0x8000));
    EXPECT_EQ(lit(), (Pixels{{6, 0}, {0, 5}}));
    EXPECT_EQ(machine.current_x, 9);
    EXPECT_EQ(machine.current_y, 5);
}

TEST_F(DrawingTest, SolidBoxesAreTheSameOutlineForAnyCornerOrderAndClip) {
    draw_box(0, 0, 3, 2, 5);
    Pixels outline = lit();
    EXPECT_EQ(outline.size(), 10u);
    for (auto [a, b] :
         {std::pair{std::pair{3, 2}, std::pair{0, 0}}, {{0, 2}, {3, 0}}, {{3, 0}, {0, 2}}}) {
        clear_screen();
        draw_box(a.first, a.second, b.first, b.second, 5);
        EXPECT_EQ(lit(), outline);
    }
    clear_screen();
    draw_box(1, 1, Offset{-1, 1}, 5);
    EXPECT_EQ(lit(), (Pixels{{0, 1}, {1, 1}, {0, 2}, {1, 2}}));

    // Sides off the screen vanish; those across it are cut at its edges.
    clear_screen();
    draw_box(-2, -2, 5, 5, 5);
    Pixels clipped = lit();
    EXPECT_EQ(clipped.size(), 11u);
    for (auto [x, y] : clipped) EXPECT_TRUE(x == 5 || y == 5);
    clear_screen();
    draw_box(0, 0, 320, 199, 5);
    EXPECT_EQ(lit().size(), 320u * 2 + 198u);
}

TEST_F(DrawingTest, SolidBoxesAreTheirFourSidesDrawnAsLines) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {10, 20, 50, 60},    {50, 60, 10, 20},     {-30, 20, 40, 250},
        {300, -5, 330, 100}, {-20, -20, 400, 300}, {5, 199, 90, 230},
        {319, 10, 319, 10},  {-40, -40, -1, 300},  {0, -40, 319, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        clear_screen();
        uint64_t writes = machine.screen_writes;
        draw_line(c.x1, c.y1, c.x2, c.y1, 5);
        draw_line(c.x1, c.y2, c.x2, c.y2, 5);
        draw_line(c.x1, c.y1, c.x1, c.y2, 5);
        draw_line(c.x2, c.y1, c.x2, c.y2, 5);
        Pixels sides = lit();
        bool crosses = machine.screen_writes != writes;
        clear_screen();
        writes = machine.screen_writes;
        draw_box(c.x1, c.y1, c.x2, c.y2, 5);
        EXPECT_EQ(lit(), sides);
        EXPECT_EQ(machine.screen_writes - writes, crosses ? 1u : 0u);
    }
}

TEST_F(DrawingTest, FilledBoxesCoverTheClippedRectangle) {
    fill_box(5, 3, -2, 1, 0x107);
    Pixels filled = lit();
    EXPECT_EQ(filled.size(), 18u);
    EXPECT_EQ(filled.front(), std::pair(0, 1));
    EXPECT_EQ(filled.back(), std::pair(5, 3));
    EXPECT_EQ(machine.pixels[1 * 320 + 0], 7);

    clear_screen();
    fill_box(318, 198, Offset{5, 5}, 1);
    EXPECT_EQ(lit(), (Pixels{{318, 198}, {319, 198}, {318, 199}, {319, 199}}));

    clear_screen();
    // A box wholly off the screen changes nothing a host must show, but it is a drawing call.
    uint64_t writes = machine.screen_writes, calls = machine.draw_calls;
    fill_box(400, 0, 500, 10, 1);
    draw_box(-50, -50, -10, -10, 1);
    draw_line(0, -5, 319, -5, 1);
    EXPECT_TRUE(lit().empty());
    EXPECT_EQ(machine.screen_writes, writes);
    EXPECT_EQ(machine.draw_calls, calls + 3);
    draw_box(-50, -50, 0, 0, 1);
    EXPECT_EQ(lit(), (Pixels{{0, 0}}));
    EXPECT_EQ(machine.screen_writes, writes + 1);
}

TEST_F(DrawingTest, LineToStartsAtTheCurrentPoint) {
    plot(2, 2, 0);
    line_to(4, 2, 6);
    line_to(4, 3, 6);
    EXPECT_EQ(lit(), (Pixels{{2, 2}, {3, 2}, {4, 2}, {4, 3}}));
    EXPECT_EQ(machine.current_x, 4);
    EXPECT_EQ(machine.current_y, 3);
    draw_line(10, 10, Offset{2.5, 0}, 6);
    EXPECT_EQ(machine.current_x, 12);  // 12.5 rounds to even
}

TEST_F(DrawingTest, DrawingInTextModeStops) {
    set_mode(ScreenMode::text_80x25);
    EXPECT_THROW(draw_line(0, 0, 1, 1, 1), ProgramEnd);
    EXPECT_EQ(last_error_report(), "Illegal function call: draw_line");
    EXPECT_THROW(draw_box(0, 0, 1, 1, 1), ProgramEnd);
    EXPECT_THROW(fill_box(0, 0, 1, 1, 1), ProgramEnd);
    EXPECT_THROW(line_to(1, 1, 1), ProgramEnd);
}

}  // namespace
