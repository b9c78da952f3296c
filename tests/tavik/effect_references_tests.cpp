// Each effect's benchmark reference (tests/benchmarks/effect_references.h) draws the same
// pixels as the effect's own run from the same starting state, so the two cannot drift apart
// and the benchmark compares the same work.
#include <gtest/gtest.h>

#include <algorithm>

#include "benchmarks/effect_references.h"
#include "effect_fixture.h"
#include "tavik/effects/effects.h"
#include "tavik/state/player_state.h"

namespace {

namespace reference = effect_reference;
using effect_bench::Screen;

struct Case {
    const char* name;
    int record;
    // Becomes the record's iter_min; where a reference has a constant for its amount of work, the
    // same constant is used here so both sides do equal work.
    int16_t count;
    void (*run)();
    void (*draw)(Screen&);
    // Needed for an effect that only moves existing pixels: on a cleared screen it would change
    // nothing and the comparison would prove nothing.
    bool patterned;  // starts from a screen full of a pattern rather than a cleared one
};

const Case cases[] = {
    {"column fill", 1, 0, run_column_fill, reference::column_fill, false},
    {"voxel cube", 2, reference::cube_edge, run_voxel_cube, reference::voxel_cube, false},
    {"expanding rings", 3, 0, run_expanding_rings, reference::expanding_rings, false},
    {"formula patterns", 4, 0, run_formula_patterns, reference::formula_patterns, false},
    {"pulsing boxes", 5, reference::box_periods, run_pulsing_boxes, reference::pulsing_boxes,
     false},
    {"bouncing path", 6, reference::path_bounces, run_bouncing_path, reference::bouncing_path,
     false},
    {"colour bands", 7, reference::last_band, run_colour_bands, reference::colour_bands, false},
    {"wandering boxes", 8, reference::last_frame, run_wandering_boxes, reference::wandering_boxes,
     false},
    {"shaded discs", 9, reference::last_disc, run_shaded_discs, reference::shaded_discs, false},
    {"rotating rings", 10, reference::last_pass, run_rotating_rings, reference::rotating_rings,
     true},
};

// No single effect belongs to this fixture, so Run is null and the test sets the record itself for
// each case. The inherited TearDown still stops the clock.
class EffectReferenceTest : public EffectTest<nullptr, 0> {};

TEST_F(EffectReferenceTest, EachReferenceDrawsTheEffectsPixels) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeats the setup for every case, so that none starts from the pixels or player state
        // its predecessor left.
        reset_tavik();
        set_mode(ScreenMode::graphics_320x200);
        start_clock(true, 0, 1);
        player().free_running = 1;
        player().effect_record = static_cast<int16_t>(c.record);
        EffectRecord& record = player().effect_table[c.record];
        record.iter_min = c.count;
        // With no span and a scale of 1, the iteration count is exactly c.count.
        record.iter_span = 0;
        record.iter_scale = 1;
        static Screen expected;
        // The static buffer is shared by all cases, so without this the reference would draw over
        // the previous effect's picture.
        expected.fill(0);
        if (c.patterned) {
            reference::fill_pattern(expected);
            std::copy(expected.begin(), expected.end(), machine.pixels.begin());
        }
        c.run();
        c.draw(expected);
        // Counting the differences gives one failure with its extent instead of a message for
        // every pixel.
        int differing = 0;
        for (size_t i = 0; i < expected.size(); ++i) differing += machine.pixels[i] != expected[i];
        EXPECT_EQ(differing, 0);
        // Two blank screens would also match, so the picture must hold more than 1000 pixels that
        // are not 0.
        EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](uint8_t p) { return p; }),
                  1000);
    }
}

}  // namespace
