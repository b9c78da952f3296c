// The flash meter on small made-up films: squares that flash at known rates, over areas just
// below and above the threshold's, in colours that are and are not a saturated red.
#include "tools/flashes/flash_meter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int width = 640, height = 480;  // a recording's pictures; the field is 213x160
constexpr uint32_t black = 0x000000, white = 0xFFFFFF;

struct Square {
    int left, top, width, height;
};

// A film on black: the squares take the colours of `cycle` in turn, one each picture, the
// cycle repeating `cycles_a_second` times a second for three seconds. Picture k shows from
// k / (cycle size x cycles_a_second) seconds, rounded to hundredths.
struct Film {
    const char* name;
    std::vector<Square> squares;
    std::vector<uint32_t> cycle;
    int cycles_a_second;
    FlashCounts expected;
};

void PrintTo(const Film& film, std::ostream* out) { *out << film.name; }

std::string test_name(const testing::TestParamInfo<Film>& info) {
    std::string name = info.param.name;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

FlashCounts measure(const Film& film) {
    FlashMeter meter(width, height);
    int per_second = static_cast<int>(film.cycle.size()) * film.cycles_a_second;
    std::vector<uint32_t> picture(width * height, black);
    for (int k = 0; k <= 3 * per_second; ++k) {
        for (const Square& square : film.squares)
            for (int y = square.top; y < square.top + square.height; ++y)
                for (int x = square.left; x < square.left + square.width; ++x)
                    picture[y * width + x] = film.cycle[k % film.cycle.size()];
        meter.add_picture(picture, std::lrint(k * 100.0 / per_second));
    }
    return meter.worst_second();
}

const Square field = {100, 100, 213, 160};
const Square quarter = {100, 100, 120, 71};  // 8520 pixels, a quarter of the field exactly
const Square more_than_a_quarter = {100, 100, 121, 71};

class FlashMeterFilms : public testing::TestWithParam<Film> {};

TEST_P(FlashMeterFilms, CountsTheWorstSecond) {
    const Film& film = GetParam();
    FlashCounts counts = measure(film);
    EXPECT_EQ(counts.general, film.expected.general);
    EXPECT_EQ(counts.red, film.expected.red);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FlashMeterFilms,
    testing::Values(Film{"white field 2 a second", {field}, {black, white}, 2, {2, 0}},
                    Film{"white field 3 a second", {field}, {black, white}, 3, {3, 0}},
                    Film{"white field 4 a second", {field}, {black, white}, 4, {4, 0}},
                    Film{"whole screen 5 a second", {{0, 0, width, height}}, {white, black}, 5,
                         {5, 0}},
                    // A fade over several pictures is one transition, however it is stepped.
                    Film{"fading field 4 a second",
                         {field},
                         {black, 0x404040, 0x808080, white, 0xA0A0A0, 0x606060},
                         4,
                         {4, 0}}),
    test_name);

INSTANTIATE_TEST_SUITE_P(
    Areas, FlashMeterFilms,
    testing::Values(Film{"a quarter of the field", {quarter}, {black, white}, 5, {0, 0}},
                    Film{"more than a quarter", {more_than_a_quarter}, {black, white}, 5, {5, 0}},
                    // Each square is less than a quarter: together in one field they are more.
                    Film{"two squares in one field",
                         {{100, 100, 80, 60}, {200, 180, 80, 60}},
                         {black, white},
                         5,
                         {5, 0}},
                    Film{"two squares fields apart",
                         {{0, 0, 80, 60}, {500, 380, 80, 60}},
                         {black, white},
                         5,
                         {0, 0}}),
    test_name);

INSTANTIATE_TEST_SUITE_P(
    Colours, FlashMeterFilms,
    testing::Values(
        // Luminance 0.21 and a saturated red: both kinds.
        Film{"bright red", {field}, {black, 0xFF0000}, 4, {4, 4}},
        // Luminance 0.03: a red flash only.
        Film{"dark red", {field}, {black, 0x6E0000}, 4, {0, 4}},
        // Luminance 0.03, far from black's chromaticity but not red: neither.
        Film{"dark blue", {field}, {black, 0x0000A0}, 4, {0, 0}},
        // Luminance 0.83 against white's 1: a change of more than a tenth, but the darker
        // state is not below 0.8.
        Film{"light grey and white", {field}, {white, 0xEBEBEB}, 4, {0, 0}},
        // 0.40 and 0.46: a change of less than a tenth.
        Film{"two middle greys", {field}, {0xAAAAAA, 0xB4B4B4}, 4, {0, 0}}),
    test_name);

// Three flashes a second of each kind are allowed; a fourth of either kind is over.
TEST(FlashMeter, ThresholdIsMoreThanThreeOfEitherKind) {
    EXPECT_FALSE(over_threshold({3, 3}));
    EXPECT_TRUE(over_threshold({4, 0}));
    EXPECT_TRUE(over_threshold({0, 4}));
}

TEST(FieldOf, ScalesTheTenDegreeWindowOfA1024By768Screen) {
    EXPECT_EQ(field_of(1024, 768).width, 341);
    EXPECT_EQ(field_of(1024, 768).height, 256);
    EXPECT_EQ(field_of(640, 480).width, 213);
    EXPECT_EQ(field_of(640, 480).height, 160);
}

}  // namespace
