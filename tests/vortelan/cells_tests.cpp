#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "vortelan/cells.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

class CellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        set_mode(ScreenMode::graphics_640x480);
    }
};

// The white pixels of a 4x7 box (with a margin around it) relative to (px, py).
Pixels white_pixels_around(int px, int py) {
    Pixels lit;
    for (int dy = -2; dy <= 8; ++dy)
        for (int dx = -2; dx <= 5; ++dx)
            if (read_pixel(px + dx, py + dy) == 15) lit.insert({dx, dy});
    return lit;
}

// What digit d lights relative to its pen start when drawn alone on a dark grey field.
Pixels glyph_of(int d) {
    reset_machine();
    set_mode(ScreenMode::graphics_640x480);
    fill_box(90, 90, 110, 110, 8);
    draw_digit(100, 100, static_cast<int16_t>(d));
    return white_pixels_around(100, 100);
}

// The pixels marked '#' in rows of text, the first row after the opening line break.
Pixels picture(std::string_view rows) {
    Pixels lit;
    int x = 0, y = -1;
    for (char c : rows) {
        if (c == '\n') {
            ++y;
            x = 0;
            continue;
        }
        if (c == '#') lit.insert({x, y});
        ++x;
    }
    return lit;
}

// Each glyph as the pixels it lights, top-left at the pen start.
const std::vector<std::string_view> digit_pictures = {
    R"(
.##.
#..#
#..#
#..#
#..#
#..#
.##.)",
    R"(
..#.
.##.
#.#.
..#.
..#.
..#.
####)",
    R"(
.##.
#..#
...#
..#.
.#..
#...
####)",
    R"(
.##.
#..#
...#
..#.
...#
#..#
.##.)",
    R"(
#..#
#..#
#..#
####
...#
...#
...#)",
    R"(
####
#...
#...
.##.
...#
#..#
.##.)",
    R"(
.##.
#...
#...
###.
#..#
#..#
.##.)",
    R"(
####
#..#
...#
..#.
..#.
.#..
.#..)",
    R"(
.##.
#..#
#..#
.##.
#..#
#..#
.##.)",
    R"(
.##.
#..#
#..#
.###
...#
...#
.##.)",
};

TEST_F(CellsTest, GridPositionsIncludeThoseBeyondTheLastCell) {
    struct Case {
        int n, x, y;
    };
    for (Case c : std::vector<Case>{{0, 0, 0},
                                    {33, 528, 0},
                                    {34, 0, 16},
                                    {999, 208, 464},
                                    {1000, 224, 464},
                                    {1020, 0, 480}}) {
        EXPECT_EQ(cell_x(static_cast<int16_t>(c.n)), c.x) << c.n;
        EXPECT_EQ(cell_y(static_cast<int16_t>(c.n)), c.y) << c.n;
    }
}

// The pen start itself is lit only by 4, 5 and 7, whose strings draw from it before any move
// without drawing.
TEST_F(CellsTest, DigitsLightExactlyTheirGlyphPixels) {
    for (int d = 0; d <= 9; ++d) {
        Pixels lit = glyph_of(d);
        EXPECT_EQ(lit, picture(digit_pictures[d])) << "digit " << d;
        // Making the pen start the current point leaves its colour as it was.
        EXPECT_EQ(read_pixel(100, 100), lit.contains({0, 0}) ? 15 : 8) << "digit " << d;
    }
    EXPECT_TRUE(glyph_of(10).empty());
    EXPECT_TRUE(glyph_of(-1).empty());
}

// Every cell of the grid: black frame, its background, its digits at the pen offsets for its
// number of digits, and the test pixel at (x+8, y+2) in the background colour.
TEST_F(CellsTest, EveryCellShowsFrameBackgroundAndCentredDigits) {
    std::vector<Pixels> glyphs;
    for (std::string_view rows : digit_pictures) glyphs.push_back(picture(rows));
    for (int16_t n = 0; n <= 999; ++n) draw_cell(n);

    const std::vector<std::vector<int>> pen_offsets = {{}, {6}, {3, 8}, {1, 6, 11}};
    for (int16_t n = 0; n <= 999; ++n) {
        int x = cell_x(n), y = cell_y(n);
        int background = n < 2 ? 1 : 8;
        Pixels expected_white;
        if (n >= 2) {
            std::string digits = std::to_string(n);
            for (size_t j = 0; j < digits.size(); ++j)
                for (auto [dx, dy] : glyphs[digits[j] - '0'])
                    expected_white.insert({pen_offsets[digits.size()][j] + dx, 4 + dy});
        }
        Pixels white;
        for (int dy = 0; dy <= 15; ++dy) {
            for (int dx = 0; dx <= 15; ++dx) {
                int colour = read_pixel(x + dx, y + dy);
                bool frame = dx == 0 || dx == 15 || dy == 0 || dy == 15;
                if (colour == 15)
                    white.insert({dx, dy});
                else if (frame)
                    ASSERT_EQ(colour, 0) << "cell " << n;
                else
                    ASSERT_EQ(colour, background) << "cell " << n << " at " << dx << "," << dy;
            }
        }
        ASSERT_EQ(white, expected_white) << "cell " << n;
        ASSERT_EQ(read_pixel(x + 8, y + 2), background) << "cell " << n;
    }
}

}  // namespace
