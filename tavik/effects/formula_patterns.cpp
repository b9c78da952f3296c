// Formula pattern sweep: the screen repainted once, column by column, at most two columns a
// clock tick; every pixel gains the value of one of seventeen formulas of its distances from the
// centre, wrapped into the new bank, so the pattern lies over whatever the screen showed.
#include "tavik/effects/formula_patterns.h"

#include <array>
#include <cmath>

#include "platform/numbers.h"
#include "platform/pixels.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/state/player_state.h"

namespace {

using Formula = double (*)(double p, double q);

using std::abs;
using std::cos;
using std::sin;
using std::sqrt;

// The two constants are held in single precision: the formulas use the floats nearest them.
constexpr double k0_523 = 0.523f;
constexpr double k3_14 = 3.14f;

constexpr std::array<Formula, formula_count> formulas = {
    [](double p, double q) { return abs(sin(cos(p)) * 100 + cos(sin(q)) * 100); },
    [](double p, double q) { return abs(sin(p * k0_523) * q + cos(q * k0_523) * p); },
    [](double p, double q) { return abs(sin(p * k3_14 / 6) * q); },
    [](double p, double q) { return sqrt(p + q); },
    [](double p, double q) { return sqrt(p) * sqrt(q); },
    [](double p, double q) { return abs(p * p - q * q + p * q); },
    [](double p, double q) { return abs(p * p - q * q); },
    [](double p, double q) { return p * p + q * q + p * q; },
    [](double p, double q) { return sqrt(abs(p * p - q * q)); },
    [](double p, double q) { return abs(sin(p / q) * 8); },
    [](double p, double q) { return abs(q - p * 2); },
    [](double p, double q) { return p / q; },
    [](double p, double q) { return q * 2 + p; },
    [](double p, double q) { return abs(p - q); },
    [](double p, double q) { return q - abs(p - q) + p; },
    [](double p, double q) { return p + q; },
    [](double p, double q) { return p * q; },
};

// |t - centre| x zoom + 0.01: above zero, so the formulas that divide by q never divide by 0.
float centre_distance(float t, float centre, float zoom) {
    return to_single(std::fabs(double(t) - centre) * zoom + double(0.01f));
}

}  // namespace

float formula_value(int f, float p, float q) { return to_single(formulas[f](p, q)); }

int repainted_colour(int bank_base, int present, float v) {
    return bank_base + static_cast<int>(round_even(present + double(v)) % palette_bank_size);
}

void run_formula_patterns() {
    generate_palette(PaletteFill::mirrored_ramp);
    const float zoom = to_single((random_below(10) + 1) / 10.0);
    const int f = random_below(formula_count);
    const int bank_base = player().bank_base;
    for (float x = 0; x <= 319; ++x) {
        if (static_cast<int>(x) % 2 == 0) next_frame(1);
        const float p = centre_distance(x, 159, zoom);
        // x and y are whole, so the batch takes them as pixel coordinates.
        const int column = static_cast<int>(x);
        PixelBatch pixels("plot");
        for (float y = 0; y <= 199; ++y) {
            const float v = formula_value(f, p, centre_distance(y, 99, zoom));
            const int row = static_cast<int>(y);
            pixels.plot(column, row, repainted_colour(bank_base, pixels.read(column, row), v));
        }
        if (user_ended_effect()) return;
    }
}
