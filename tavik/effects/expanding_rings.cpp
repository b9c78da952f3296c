// Expanding averaged rings: 190 circles of growing radius around the screen centre, at most one
// a clock tick; every point takes the average colour of its coloured neighbours plus a small
// random rise, so bands grow outward from earlier rings and from what the screen showed.
#include "tavik/effects/expanding_rings.h"

#include <cmath>

#include "platform/numbers.h"
#include "platform/pixels.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/state/player_state.h"

namespace {

constexpr float last_radius = 190;
// 2 x 3.1415 rather than 2 pi: the sweep stops just short of a full turn.
constexpr float sweep_limit = 2 * 3.1415f;

}  // namespace

std::vector<NeighbourOffset> make_neighbour_table() {
    std::vector<NeighbourOffset> table(4);
    for (int k = 0; k < 4; ++k) {
        const int s = 2 * (k % 2) - 1;
        const int f = k / 2;
        table[k] = {static_cast<int16_t>(s * f), static_cast<int16_t>(s * (1 - f))};
    }
    return table;
}

namespace {

void colour_ring_point(PixelBatch& pixels, float x, float y,
                       std::span<const NeighbourOffset> neighbours) {
    float sum = 0;
    float count = 0;
    for (const NeighbourOffset& offset : neighbours) {
        // An off-screen neighbour reads -1: it counts as coloured and adds -1.
        const int p = pixels.read(double(x) + offset.dx, double(y) + offset.dy);
        if (p != 0) {
            count += 1;
            sum += float(p % palette_bank_size);
        }
    }
    if (count > 1) sum = to_single(double(sum) / count);
    const float v = to_single(std::floor(sum) + double(random_below(3)) + 1);
    pixels.plot(x, y, player().bank_base + static_cast<int>(basic_mod(v, palette_bank_size)));
}

}  // namespace

void draw_ring_point(float x, float y, std::span<const NeighbourOffset> neighbours) {
    PixelBatch pixels("plot");
    colour_ring_point(pixels, x, y, neighbours);
}

void sweep_ring(float r, std::span<const NeighbourOffset> neighbours) {
    const float step = to_single(0.5 / r);
    PixelBatch pixels("plot");
    for (float a = 0; a <= sweep_limit; a = to_single(double(a) + step)) {
        const float x = to_single(160 + double(r) * std::sin(double(a)));
        const float y = to_single(100 + double(r) * std::cos(double(a)));
        colour_ring_point(pixels, x, y, neighbours);
    }
}

void run_expanding_rings() {
    generate_palette(PaletteFill::mirrored_ramp);
    const std::vector<NeighbourOffset> neighbours = make_neighbour_table();
    for (float r = 1; r <= last_radius; ++r) {
        set_tick_target(1);
        sweep_ring(r, neighbours);
        if (user_ended_effect()) return;
        wait_tick_target();
    }
}
