// The effects that repeat one item (a band, a disc, a pass, a frame, a period) as often as their
// record's iteration count asks, checked alike: how many items a count gives and how many clock
// ticks each item takes when the run is paced.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "effect_fixture.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "tavik/effects/effects.h"
#include "tavik/state/player_state.h"

namespace {

struct CountedRun {
    std::string name;
    void (*run)();
    int record;
    int items_beyond_count;  // 1: a count of n gives n + 1 items, 0: exactly n
    double palette_ticks;    // ticks the palette fill takes before the first item
    double ticks_per_item;
};

void PrintTo(const CountedRun& c, std::ostream* os) { *os << c.name; }

// A ramp of 64 entries fills at four entries a tick: 16 check points, the first already due.
constexpr double ramp_fill_ticks = 15;

const CountedRun counted_runs[] = {
    {"colour_bands", run_colour_bands, record_of(run_colour_bands), 1, ramp_fill_ticks, 5},
    {"shaded_discs", run_shaded_discs, record_of(run_shaded_discs), 1, ramp_fill_ticks, 3},
    {"rotating_rings", run_rotating_rings, record_of(run_rotating_rings), 1, 0, 2},
    {"wandering_boxes", run_wandering_boxes, record_of(run_wandering_boxes), 1, ramp_fill_ticks,
     0.5},
    {"pulsing_boxes", run_pulsing_boxes, record_of(run_pulsing_boxes), 0, ramp_fill_ticks, 18},
};

using Screen = decltype(machine.pixels);

class CountedRunTest : public ::testing::TestWithParam<CountedRun> {
protected:
    void TearDown() override { start_clock(false, 0, 1); }

    // From a fresh machine and player, with the same random draws and the same patterned
    // screen every time, runs the effect with exactly `count` iterations; on the real clock at
    // real_speed times the PC's rate when that is given, else on the virtual clock.
    static void run_with_count(int16_t count, bool free_running, double real_speed = 0) {
        reset_tavik();
        set_mode(ScreenMode::graphics_320x200);
        if (real_speed > 0)
            start_clock(false, 0, real_speed);
        else
            start_clock(true, 0, 1);
        player().free_running = free_running ? 1 : 0;
        player().bank_base = 128;
        player().effect_record = static_cast<int16_t>(GetParam().record);
        EffectRecord& record = player().effect_table[GetParam().record];
        record.iter_min = count;
        record.iter_span = 0;
        record.iter_scale = 1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) plot(x, y, (x * 7 + y * 13 + x * y) % 256);
        GetParam().run();
    }

    static Screen picture_after(int16_t count) {
        run_with_count(count, true);
        return machine.pixels;
    }

    // The count that gives one item.
    static int16_t one_item() { return static_cast<int16_t>(1 - GetParam().items_beyond_count); }
};

TEST_P(CountedRunTest, CountBelowOneItemDrawsNothingAndEachStepAddsAnItem) {
    const int16_t one = one_item();
    const Screen untouched = picture_after(-5);
    EXPECT_TRUE(picture_after(static_cast<int16_t>(one - 1)) == untouched);
    const Screen first = picture_after(one);
    EXPECT_FALSE(first == untouched);
    EXPECT_FALSE(picture_after(static_cast<int16_t>(one + 1)) == first);
}

TEST_P(CountedRunTest, PacedRunTakesItsTicksForEveryItem) {
    const CountedRun& c = GetParam();
    for (int16_t count : {1, 9, 41}) {
        SCOPED_TRACE(count);
        run_with_count(count, false);
        const double items = count + c.items_beyond_count;
        EXPECT_NEAR(ticks_since_start(), c.palette_ticks + items * c.ticks_per_item, 1);
    }
}

// The real clock keeps the same timeline: a run at twice its ticks (half rate) must fail. The
// upper bound lies halfway to that: on a loaded machine (a sanitizer build beside other builds)
// late wake-ups cost a few ticks of a short run, which is no fault of the timeline.
TEST_P(CountedRunTest, PacedRunOnTheRealClockTakesTheSameTicks) {
    const CountedRun& c = GetParam();
    constexpr int16_t count = 9;
    constexpr double speed = 8;
    run_with_count(count, false, speed);
    const double expected = c.palette_ticks + (count + c.items_beyond_count) * c.ticks_per_item;
    EXPECT_GE(ticks_since_start(), expected - 1);
    EXPECT_LE(ticks_since_start(), expected * 1.5 + 1);
}

INSTANTIATE_TEST_SUITE_P(Effects, CountedRunTest, ::testing::ValuesIn(counted_runs),
                         [](const auto& info) { return info.param.name; });

}  // namespace
