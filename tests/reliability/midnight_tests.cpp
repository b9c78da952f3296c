// Through midnight the tick counter falls from 1573039 to 0 and the seconds from 86399.9 to 0:
// waits neither stall nor end before the fall.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/clock.h"
#include "platform/machine.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/state/player_state.h"

namespace {

constexpr double ten_to_midnight = 86390.0;  // 23:59:50.00

// Ticks since start at which the counter falls back to 0.
int64_t midnight_tick() {
    // The floor gives the counter's value at the start time, and the rest of the day is what
    // remains until the fall: about ten seconds at some 18.2 ticks each, so roughly 180.
    return ticks_per_day - static_cast<int64_t>(std::floor(ten_to_midnight * pit_tick_rate_hz));
}

class Midnight : public ::testing::Test {
protected:
    void SetUp() override {
        reset_tavik();
        start_clock(true, ten_to_midnight, 1);
        player().free_running = 0;
    }
};

TEST_F(Midnight, WaitsTakeTheirTicksAndEndNoEarlierThanTheFall) {
    for (int16_t n : {1, 2, 3, 5, 18, 60, 99}) {
        // The round before ran past midnight, so each n needs the clock set back.
        start_clock(true, ten_to_midnight, 1);
        bool crossed = false;
        // The 300 ticks beyond the fall leave room for whole waits after it even with n at 99.
        while (ticks_since_start() < midnight_tick() + 300) {
            int64_t before = ticks_since_start();
            set_tick_target(n);
            wait_tick_target();
            int64_t after = ticks_since_start();
            bool spans_midnight = before < midnight_tick() && after >= midnight_tick();
            crossed = crossed || spans_midnight;
            // A wait across the fall may be cut short but may not take longer than n; the others
            // must take exactly n.
            ASSERT_LE(after - before, n) << "a stall: n " << n << " from tick " << before;
            if (!spans_midnight)
                ASSERT_EQ(after - before, n) << "n " << n << " from tick " << before;
            else
                ASSERT_GE(after, midnight_tick()) << "n " << n;
        }
        // Without a wait that spans the fall, the loop would have proved nothing about midnight.
        EXPECT_TRUE(crossed) << n;
    }
}

TEST_F(Midnight, TheSecondsFallToZeroOnceAndOtherwiseRise) {
    float previous = clock_seconds();
    // One tick is about 0.055 seconds, so 0.06 allows for the start being rounded to a tick.
    EXPECT_NEAR(previous, ten_to_midnight, 0.06);
    int falls = 0;
    while (ticks_since_start() < midnight_tick() + 100) {
        float now = clock_seconds();
        if (now < previous) {
            ++falls;
            EXPECT_LT(now, 0.06f);
            EXPECT_GT(previous, 86399.7f);  // the last tick of the day
        }
        previous = now;
    }
    EXPECT_EQ(falls, 1);
}

}  // namespace
