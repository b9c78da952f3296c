#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/clock_state.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "support/host_args.h"

namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        set_host_args({"--display=none", "--clock=virtual"});
    }
};

TEST_F(ClockTest, VirtualTickByteMovesOneSixteenthPerRead) {
    start_clock(true, 0, 1);
    for (int read = 1; read <= 15; ++read) ASSERT_EQ(tick_byte(), 0) << "read " << read;
    EXPECT_EQ(tick_byte(), 1);
    for (int read = 17; read < 256 * 16; ++read) tick_byte();
    EXPECT_EQ(tick_byte(), 0);  // the low byte wraps after 256 ticks
    EXPECT_EQ(ticks_since_start(), 256);
}

TEST_F(ClockTest, SecondsToHundredthsFromTheTickCount) {
    struct Case {
        double start;
        int reads;
        float seconds;
    };
    const Case cases[] = {
        {0, 1, 0.0f},         // tick 0
        {0, 16, 0.05f},       // tick 1 is 0.0549 s
        {3600, 1, 3599.97f},  // tick 65543, the tick count's own hour
        {3600, 16, 3600.03f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        start_clock(true, c.start, 1);
        // clock_seconds is itself a read, so the loop makes one fewer: with 16 reads, 15 happen
        // here and the last one reaches the next tick.
        for (int read = 1; read < c.reads; ++read) tick_byte();
        EXPECT_FLOAT_EQ(clock_seconds(), c.seconds);
    }
}

TEST_F(ClockTest, TimeOfDayWrapsAtMidnight) {
    start_clock(true, 86399, 1);  // 23:59:59 is tick 1573024 of 1573040
    std::vector<float> seconds;
    // Sixteen ticks from a whole tick would take 256 reads; midnight comes at read 249 because the
    // start lies part-way through a tick.
    for (int read = 1; read <= 249; ++read) seconds.push_back(clock_seconds());
    EXPECT_FLOAT_EQ(seconds.front(), 86398.97f);
    EXPECT_FLOAT_EQ(seconds[247], 86399.79f);  // the day's last tick
    EXPECT_EQ(seconds[248], 0.0f);
    for (size_t i = 1; i < 248; ++i) ASSERT_GE(seconds[i], seconds[i - 1]);
    EXPECT_EQ(tick_byte(), 0);
    // About 250 sixteenths are under 16 full ticks, but 16 tick boundaries have been crossed.
    EXPECT_EQ(ticks_since_start(), 16);  // time since start runs on across midnight
}

// Far from the start the count is still exact: at 3.68 s the start's fraction lies so close to
// the next tick that adding 2^40 ticks to it as a real would round up to one tick more. The last
// tick comes after as many reads as the first did.
TEST_F(ClockTest, VirtualCountIsExactAtTheFarthestOptionTick) {
    constexpr int64_t farthest = int64_t{1} << 40;
    auto reads_to_next_tick = [] {
        int64_t from = ticks_since_start();
        int reads = 0;
        for (; ticks_since_start() == from; ++reads) tick_byte();
        return reads;
    };
    for (double start : {0.0, 3.68, 86399.99}) {
        SCOPED_TRACE(start);
        start_clock(true, start, 1);
        int64_t start_tick = tick_counter({});
        int first_reads = reads_to_next_tick();
        start_clock(true, start, 1);
        skip_virtual_ticks(farthest - 1);
        EXPECT_EQ(ticks_since_start(), farthest - 1);
        EXPECT_EQ(reads_to_next_tick(), first_reads);
        EXPECT_EQ(ticks_since_start(), farthest);
        EXPECT_EQ(tick_counter({}), (start_tick + farthest) % ticks_per_day);
    }
}

// On the real clock the wait for the farthest tick a run can name, at the slowest speed, is held
// to a day: its moment, some 19,000 years on, is beyond what the wall clock can count.
TEST_F(ClockTest, RealWaitForTheFarthestTickAtTheSlowestSpeedIsADay) {
    start_clock(false, 0, 0.1);
    EXPECT_EQ(microseconds_to_tick(int64_t{1} << 40), int64_t{86400} * 1000000);
}

}  // namespace
