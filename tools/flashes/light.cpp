#include "tools/flashes/light.h"

#include <array>
#include <cmath>

namespace {

// An 8-bit sRGB component as linear light from 0 to 1. The cut between the two pieces is
// 0.04045; the older 0.03928 puts every 8-bit value on the same side.
double linear_light(int component) {
    double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

const std::array<double, 256>& linear_table() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (int c = 0; c < 256; ++c) values[c] = linear_light(c);
        return values;
    }();
    return table;
}

}  // namespace

Light light_of(uint32_t rgb) {
    const std::array<double, 256>& table = linear_table();
    double r = table[rgb >> 16 & 0xFF], g = table[rgb >> 8 & 0xFF], b = table[rgb & 0xFF];
    double sum = r + g + b;
    Light light;
    light.luminance = static_cast<float>(0.2126 * r + 0.7152 * g + 0.0722 * b);
    light.saturated_red = sum > 0 && r / sum >= 0.8;
    if (sum == 0) r = g = b = 1;  // white's chromaticity
    double x = 0.4124 * r + 0.3576 * g + 0.1805 * b;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
    double denominator = x + 15 * y + 3 * z;
    light.u = static_cast<float>(4 * x / denominator);
    light.v = static_cast<float>(9 * y / denominator);
    return light;
}

double chromaticity_distance(const Light& a, const Light& b) {
    return std::hypot(double{a.u} - b.u, double{a.v} - b.v);
}
