#include "vortelan/cells.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace {

// Cells 0 and 1 show no number, on blue.
constexpr int16_t first_numbered_cell = 2;
// Glyphs take the cell's rows 4 to 10.
constexpr int16_t glyph_top = 4;

// Each glyph starts at its pen start and stays within the 4x7 box to its right and below.
// clang-format off
constexpr std::array<std::string_view, 10> digit_strokes = {
    "c15br1r1f1d4g1l1h1u4",
    "c15bd2e2d6r1l3",
    "c15bd1e1r1f1d1g3d1r3",
    "c15bd1e1r1f1d1g1f1d1g1l1h1",
    "c15d3r3u3d6",
    "c15nr3d2f1r1f1d1g1l1h1",
    "c15br2l1g1d4f1r1e1u1h1l1",
    "c15nd1r3d2g1d1g1d1",
    "c15bd2u1e1r1f1d1g1l1g1d1f1r1e1u1",
    "c15bd6br1r1e1u4h1l1g1d1f1r1",
};
// clang-format on

}  // namespace

int16_t cell_x(int16_t n) { return static_cast<int16_t>(n % grid_columns * cell_size); }

int16_t cell_y(int16_t n) { return static_cast<int16_t>(n / grid_columns * cell_size); }

void draw_cell(int16_t n) {
    int16_t x = cell_x(n);
    int16_t y = cell_y(n);
    fill_box(x, y, x + 15, y + 15, black);
    fill_box(x + 1, y + 1, x + 14, y + 14, n < first_numbered_cell ? blue : dark_grey);
    if (n < first_numbered_cell) return;
    std::string digits = std::to_string(n);
    auto len = static_cast<int16_t>(digits.size());
    // Glyphs 5 pixels apart, the group centred in the cell.
    for (int16_t j = 1; j <= len; ++j) {
        auto px = static_cast<int16_t>(x + 5 * j + 3 - std::floor(2.5 * len));
        auto py = static_cast<int16_t>(y + glyph_top);
        draw_digit(px, py, static_cast<int16_t>(digits[j - 1] - '0'));
    }
}

void draw_digit(int16_t px, int16_t py, int16_t d) {
    // Plotting the pixel in its own colour makes the pen start the current point.
    plot(px, py, read_pixel(px, py));
    if (d >= 0 && d < static_cast<int16_t>(digit_strokes.size())) draw_strokes(digit_strokes[d]);
}
