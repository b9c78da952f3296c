// The flash meter on small made-up films: squares that flash at known rates, over areas just
// below and above the threshold's, in colours that are and are not a saturated red.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tools/flashes/flash_meter.h"

namespace {

constexpr int width = 640, height = 480;  // a recording's pictures; the field is 213x160
constexpr uint32_t black = 0x000000, white = 0xFFFFFF;

struct Square {
    int left, top, width, height;
};

// A square of the film and the colours it takes in turn, one a picture.
struct Patch {
    Square square;
    std::vector<uint32_t> cycle;
};

// A film on black: every patch's cycle (all of one length) repeats `cycles_a_second` times a
// second for three seconds. Picture k shows from k / (cycle length x cycles_a_second) seconds,
// rounded to hundredths.
struct Film {
    const char* name;
    std::vector<Patch> patches;
    int cycles_a_second;
    FlashCounts expected;
};

void PrintTo(const Film& film, std::ostream* out) { *out << film.name; }

std::string test_name(const testing::TestParamInfo<Film>& info) {
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

FlashCounts measure(const Film& film) {
    FlashMeter meter(width, height);
    size_t cycle_length = film.patches.front().cycle.size();
    int per_second = static_cast<int>(cycle_length) * film.cycles_a_second;
    std::vector<uint32_t> picture(width * height, black);
    for (int k = 0; k <= 3 * per_second; ++k) {
        for (const Patch& patch : film.patches)
            for (int y = patch.square.top; y < patch.square.top + patch.square.height; ++y)
                for (int x = patch.square.left; x < patch.square.left + patch.square.width; ++x)
                    picture[y * width + x] = patch.cycle[k % cycle_length];
        meter.add_picture(picture, std::lrint(k * 100.0 / per_second));
    }
    return meter.worst_second();
}

// The squares in `squares`, each flashing through `cycle`.
std::vector<Patch> flashing(std::vector<Square> squares, std::vector<uint32_t> cycle) {
    std::vector<Patch> patches;
    for (const Square& square : squares) patches.push_back({square, cycle});
    return patches;
}

// The field as a checkerboard of 2x2 squares whose two colours swap each picture.
std::vector<Patch> checkerboard() {
    std::vector<Patch> patches;
    for (int y = 0; y < 160; y += 2)
        for (int x = 0; x < 214; x += 2) {
            bool odd = (x + y) / 2 % 2;
            patches.push_back(
                {{100 + x, 100 + y, 2, 2}, {odd ? black : white, odd ? white : black}});
        }
    return patches;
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
    testing::Values(Film{"white field 2 a second", flashing({field}, {black, white}), 2, {2, 0}},
                    Film{"white field 3 a second", flashing({field}, {black, white}), 3, {3, 0}},
                    Film{"white field 4 a second", flashing({field}, {black, white}), 4, {4, 0}},
                    Film{"whole screen 5 a second",
                         flashing({{0, 0, width, height}}, {white, black}),
                         5,
                         {5, 0}},
                    // A fade over several pictures is one transition, however it is stepped.
                    Film{"fading field 4 a second",
                         flashing({field}, {black, 0x404040, 0x808080, white, 0xA0A0A0, 0x606060}),
                         4,
                         {4, 0}}),
    test_name);

INSTANTIATE_TEST_SUITE_P(
    Areas, FlashMeterFilms,
    testing::Values(
        Film{"a quarter of the field", flashing({quarter}, {black, white}), 5, {0, 0}},
        Film{"more than a quarter", flashing({more_than_a_quarter}, {black, white}), 5, {5, 0}},
        // Each square is less than a quarter: together in one field they are more.
        Film{"two squares in one field",
             flashing({{100, 100, 80, 60}, {200, 180, 80, 60}}, {black, white}),
             5,
             {5, 0}},
        Film{"two squares fields apart",
             flashing({{0, 0, 80, 60}, {500, 380, 80, 60}}, {black, white}),
             5,
             {0, 0}},
        // Each half rises while the other falls: each flashes 4 times a second, and so does
        // the field.
        Film{"two halves in turn",
             {{{100, 100, 107, 160}, {black, white}}, {{207, 100, 106, 160}, {white, black}}},
             4,
             {4, 0}},
        // The balanced pattern of squares smaller than 0.1 degree is not set aside: it counts.
        Film{"a checkerboard swapping", checkerboard(), 4, {4, 0}}),
    test_name);

INSTANTIATE_TEST_SUITE_P(
    Colours, FlashMeterFilms,
    testing::Values(
        // Luminance 0.21 and a saturated red: both kinds.
        Film{"bright red", flashing({field}, {black, 0xFF0000}), 4, {4, 4}},
        // Luminance 0.03: a red flash only.
        Film{"dark red", flashing({field}, {black, 0x6E0000}), 4, {0, 4}},
        // Luminance 0.03, far from black's chromaticity but not red: neither.
        Film{"dark blue", flashing({field}, {black, 0x0000A0}), 4, {0, 0}},
        // Luminance 0.83 against white's 1: a change of more than a tenth, but the darker
        // state is not below 0.8.
        Film{"light grey and white", flashing({field}, {white, 0xEBEBEB}), 4, {0, 0}},
        // 0.40 and 0.46: a change of less than a tenth.
        Film{"two middle greys", flashing({field}, {0xAAAAAA, 0xB4B4B4}), 4, {0, 0}}),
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
