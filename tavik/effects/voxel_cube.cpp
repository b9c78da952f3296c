// Patterned voxel cube: random strokes copied onto three walls of a small cube, folded out by
// mirroring into a hollow block of (2N - 1)^3 cells, and every filled cell drawn as a shaded
// solid cube in an oblique projection, back to front, at most one cell per clock tick.
#include "tavik/effects/voxel_cube.h"

#include <cmath>

#include "platform/numbers.h"
#include "platform/pixels.h"
#include "platform/program.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/state/player_state.h"

namespace {

// 4 bytes a cell: 25^3 cells are the most that fit one 64 KiB segment.
constexpr int16_t largest_edge = 25;
constexpr float cell_size = 10;

float sign_of(float value) { return value > 0 ? 1.0f : value < 0 ? -1.0f : 0.0f; }

// The fold 0, 1, ..., M, ..., 1, 0 of a large-cube coordinate 0..2M.
int fold(int t, int m) { return m - std::abs(t - m); }

struct CellView {
    float a = 0;   // depth
    float b = 0;   // column
    float h = 0;   // row
    float ox = 0;  // top-left corner on the screen
    float oy = 0;
    float colour_step = 0;
    double bank_base = 0;  // the palette bank the effect draws in
};

// One point (u, w, z) of the cell's three visible faces: front (z = s), top (w = 0), right
// (u = s); a shared edge takes the colour of the face named first. Inline, so that the batch
// stays in registers across the cell's 363 points.
inline void draw_point(PixelBatch& pixels, const CellView& cell, float u, float w, float z) {
    const float d = to_single((double(cell.a) * cell_size + z) / std::sqrt(2.0));
    float colour = 0;
    if (z == cell_size)
        colour = to_single(63 - double(cell.a) * cell.colour_step);
    else if (w == 0)
        colour = to_single(47 - double(cell.h) * cell.colour_step);
    else
        colour = to_single(31 - double(cell.b) * cell.colour_step);
    pixels.plot(double(u) - d + cell.ox, double(cell.oy) + d + w,
                static_cast<int>(round_even(cell.bank_base + double(colour))));
}

void draw_small_cube(const CellView& cell) {
    PixelBatch pixels("plot");
    for (float p = 0; p <= cell_size; ++p) {
        for (float q = 0; q <= cell_size; ++q) {
            draw_point(pixels, cell, p, q, cell_size);
            draw_point(pixels, cell, p, 0, q);
            draw_point(pixels, cell, cell_size, p, q);
        }
    }
}

}  // namespace

CellArray make_cell_array(int16_t edge) {
    if (edge < 1 || edge > largest_edge)
        error_stop(PlatformError::subscript_out_of_range, "voxel cube cell array");
    return CellArray{edge, std::vector<float>(static_cast<size_t>(edge) * edge * edge, 0.0f)};
}

void scatter_strokes(CellArray& cells) {
    const int m = cells.edge - 1;
    const float last_stroke = float(random_below(m) + m);
    for (float stroke = 0; stroke <= last_stroke; ++stroke) {
        const auto p = float(random_below(m));
        const auto q = float(random_below(m));
        const auto r = float(random_below(m));
        const int e = random_below(2);
        float i = e == 0 ? p : r;
        float j = e == 0 ? r : p;
        const float end_i = e == 0 ? q : r;
        const float end_j = e == 0 ? r : q;
        for (;;) {
            cells.at(int(i), int(j), 0) = 1;
            if (i == end_i && j == end_j) break;
            i += sign_of(end_i - i);
            j += sign_of(end_j - j);
        }
    }
}

void copy_walls(CellArray& cells) {
    for (int k = 0; k < cells.edge; ++k) {
        for (int j = 0; j < cells.edge; ++j) {
            cells.at(k, 0, j) = cells.at(k, j, 0);
            cells.at(0, j, k) = cells.at(k, j, 0);
        }
    }
}

bool large_cell_filled(const CellArray& cells, int a, int b, int h) {
    const int m = cells.edge - 1;
    return cells.at(fold(b, m), fold(h, m), fold(a, m)) != 0;
}

void run_voxel_cube() {
    const int16_t edge = iteration_count(player().effect_record);
    const float m = float(edge) - 1;
    const float colour_step = to_single(16.0 / (2.0 * edge - 1));
    CellArray cells = make_cell_array(edge);
    scatter_strokes(cells);
    copy_walls(cells);
    generate_palette(PaletteFill::ramp);
    const float x0 = to_single(160 - double(m) * cell_size * double(0.3f));
    const float y0 = to_single(95 - double(m) * cell_size * double(1.7f));

    const int last = 2 * (edge - 1);
    for (int a = 0; a <= last; ++a) {
        for (int b = 0; b <= last; ++b) {
            for (int h = last; h >= 0; --h) {
                if (large_cell_filled(cells, a, b, h)) {
                    set_tick_target(1);
                    draw_small_cube({float(a), float(b), float(h),
                                     to_single(b * double(cell_size) + x0),
                                     to_single(h * double(cell_size) + y0), colour_step,
                                     double(player().bank_base)});
                    wait_tick_target();
                }
                if (user_ended_effect()) return;
            }
        }
    }
}
