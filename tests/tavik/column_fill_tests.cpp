#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "platform/service_point.h"
#include "support/host_args.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effects/column_fill.h"
#include "tavik/effects/effects.h"
#include "tavik/state/player_state.h"

namespace {

int pixel(int x, int y) { return machine.pixels[y * 320 + x]; }

// What a run asked its host to wait for, as its frames' tick targets tell.
struct FrameWaits {
    int looked_at = 0;       // waits begun while the pending frame's tick was still ahead
    int between_frames = 0;  // waits with no frame pending: after one frame's end, before the next
    int past_target = 0;     // waits until past the tick the pending frame waits for
};

// From tick byte `from` to tick byte `to` the short way round, -128..127.
int byte_distance(int from, int to) { return (to - from + 384) % 256 - 128; }

int tick_byte_at(Steady::time_point moment) {
    return static_cast<int>(tick_counter(moment) & 0xFF);
}

// A headless host that looks at every wait the run asks of it. A wait begun after the pending
// frame's tick has passed (a process held up on a loaded machine) is not looked at: it ends at
// once.
class FrameWatchingHost final : public Host {
public:
    explicit FrameWatchingHost(FrameWaits& waits) : waits_(waits) {}
    Steady::duration frame_interval() const override { return {}; }
    void show() override {}
    bool wait_input(Steady::time_point until, std::vector<HostEvent>&) override {
        look_at(until);
        std::this_thread::sleep_until(until);
        return false;
    }
    void beep() override {}
    bool delivers_keys() const override { return false; }
    bool needs_wall_clock() const override { return false; }
    void close() override {}

private:
    void look_at(Steady::time_point until) {
        int target = player().tick_target;
        if (target == no_tick_target) {
            ++waits_.between_frames;
            return;
        }
        if (byte_distance(tick_byte_at(Steady::now()), target) <= 0) return;
        ++waits_.looked_at;
        if (byte_distance(target, tick_byte_at(until)) > 0) ++waits_.past_target;
    }
    FrameWaits& waits_;
};

class ColumnFillTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_tavik();
        start_clock(true, 0.25 / pit_tick_rate_hz, 1);

        set_mode(ScreenMode::graphics_320x200);
    }
    void TearDown() override { set_host_args({}); }

    // Rows 0..h-1 of each column are drawn in the new bank's first 64 entries, the rest untouched.
    // Returns the number of pixels drawn.
    int check_columns_grow_from_the_top() {
        int drawn = 0;
        for (int x = 0; x < 320; ++x) {
            int h = 0;
            while (h < 200 && pixel(x, h) != 0) ++h;
            for (int y = 0; y < h; ++y) {
                EXPECT_GE(pixel(x, y), player().bank_base);
                EXPECT_LE(pixel(x, y), player().bank_base + 63);
            }
            for (int y = h; y < 200; ++y) EXPECT_EQ(pixel(x, y), 0) << x << "," << y;
            drawn += h;
        }
        return drawn;
    }
};

TEST(FillValue, ColumnPatternAndItsCarry) {
    struct Case {
        float v;
        int x;
        float next;
    };
    const Case cases[] = {
        {0, 95, -63},  {0, 223, -63},  // base 64 is above 63
        {0, 96, -63},  {0, 224, -63}, {0, 0, -31},    {0, 319, 32},  {30, 0, -30},
        {-60, 0, -33}, {30, 319, 33}, {-63, 96, -63}, {60, 96, -61},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(next_fill_value(0, c.v, c.x, 7), c.next) << c.v << " at " << c.x;
}

TEST(FillValue, DrawingOrderRampWrapsAboveSixtyThree) {
    EXPECT_FLOAT_EQ(next_fill_value(1, 0, 5, 5), 0.01f);
    EXPECT_FLOAT_EQ(next_fill_value(1, 62.995f, 5, 5), -63);
    EXPECT_FLOAT_EQ(next_fill_value(1, -63, 5, 5), -62.99f);
    float v = 0;
    int steps = 0;
    while (v >= 0) {
        v = next_fill_value(1, v, 0, 0);
        ++steps;
    }
    EXPECT_NEAR(steps, 6300, 5);
}

TEST(FillValue, ProductPatternRoundsTiesToEvenAndWraps) {
    struct Case {
        float v;
        int x, h;
        float next;
    };
    const Case cases[] = {
        {0, 17, 0, 0},     {7.5f, 5, 0, 2},  // 2.5 rounds to 2
        {10.5f, 5, 0, 4},                    // 3.5 rounds to 4
        {0, 319, 199, 57},                   // 63481 MOD 64
        {63, 3, 21, 20},                     // 63 + 21 = 84 wraps to 20
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(next_fill_value(2, c.v, c.x, c.h), c.next) << c.v;
}

TEST_F(ColumnFillTest, FillsTheWholeScreenAtMostThreeHundredPixelsATick) {
    run_column_fill();
    EXPECT_EQ(player().bank_base, 128);
    EXPECT_EQ(check_columns_grow_from_the_top(), 64000);
    // The palette fill's 15 ticks, then 213 waits each a tick after the previous.
    EXPECT_GE(ticks_since_start(), 15 + 212);
}

// The real clock keeps that timeline (here at eight times the PC's rate): every wait the fill
// asks of its host belongs to a frame and ends on the tick that frame waits for, never a tick
// later. The waits are looked at rather than the fill's length, which a loaded machine
// stretches by the ticks it holds the process for.
TEST_F(ColumnFillTest, OnTheRealClockEveryWaitEndsOnItsFramesTick) {
    start_clock(false, 0, 8);
    FrameWaits waits;
    start_host(std::make_unique<FrameWatchingHost>(waits), "test", ".");
    run_column_fill();
    close_host();
    EXPECT_EQ(check_columns_grow_from_the_top(), 64000);
    EXPECT_GE(ticks_since_start(), 15 + 212);
    EXPECT_GT(waits.looked_at, 0);
    EXPECT_EQ(waits.between_frames, 0);
    EXPECT_EQ(waits.past_target, 0);
}

TEST_F(ColumnFillTest, SpaceEndsTheFillWithEveryColumnGrownFromTheTop) {
    reset_machine();
    ASSERT_EQ(set_host_args({"--keys=20:Space"}), "");  // counted in ticks after start
    start_clock(true, 0.25 / pit_tick_rate_hz, 1);
    set_mode(ScreenMode::graphics_320x200);
    run_column_fill();
    EXPECT_EQ(ticks_since_start(), 20);
    int drawn = check_columns_grow_from_the_top();
    // Pixels run from tick 15 on, 300 to a tick, up to the Space at tick 20.
    EXPECT_GT(drawn, 300 * 5);
    EXPECT_LE(drawn, 300 * 6);
}

TEST_F(ColumnFillTest, FreeRunningFillsAtOnceAndSpaceBeforeThePassesDrawsNothing) {
    player().free_running = 1;
    run_column_fill();
    EXPECT_EQ(check_columns_grow_from_the_top(), 64000);
    set_mode(ScreenMode::graphics_320x200);
    push_key(' ', 0x39);  // ends the palette fill
    push_key(' ', 0x39);  // ends the effect at its first pass
    run_column_fill();
    EXPECT_EQ(check_columns_grow_from_the_top(), 0);
    push_key(27, 0x01);
    EXPECT_THROW(run_column_fill(), ProgramEnd);
}

}  // namespace
