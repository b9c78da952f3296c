#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "support/host_args.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/state/player_state.h"

namespace {

// Starts the virtual clock a quarter tick into tick t (0..255), so the next reads give t.
void start_clock_at(int t) { start_clock(true, (t + 0.25) / pit_tick_rate_hz, 1); }

class PacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_tavik();
        player().effect_count = 1;  // a table for the settings screen that M opens
        // A key still to come: an idle poll finding none would otherwise end the run.
        ASSERT_EQ(set_host_args({"--keys=100000:z"}), "");
        start_clock_at(0);
    }
};

TEST_F(PacingTest, ReachedTestBoundaries) {
    struct Case {
        int target;
        int clock;
        bool reached;
    };
    const Case cases[] = {
        {100, 100, true},   // d = 0
        {100, 199, true},   // d = 99
        {100, 200, false},  // d = 100
        {100, 99, false},   // d = -1
        {100, 0, false},    // d = -100
        {200, 99, true},    // d = -101
        {200, 50, true},    // held up past a wrap: d = -150
        {10, 150, false},   // a step took over 100 ticks: d = 140
        {4, 250, false},    // d = 246
    };
    for (const Case& c : cases) {
        start_clock_at(c.clock);
        player().tick_target = static_cast<int16_t>(c.target);
        EXPECT_EQ(tick_target_reached(), c.reached)
            << "target " << c.target << " clock " << c.clock;
        EXPECT_EQ(player().tick_target, c.target);
    }
}

TEST_F(PacingTest, WaitEndsOnTheTickTheTargetIsReached) {
    struct Case {
        int clock;
        int16_t n;
        int target;
        int64_t ticks;  // how long the wait takes
    };
    const Case cases[] = {
        {17, 0, 17, 0},
        {40, 1, 41, 1},
        {250, 10, 4, 10},  // across the wrap: 250..255 and 0..3 pending
        {100, 60, 160, 60},
        {0, -1, 255, 0},  // a negative pause gives a target in 0..255, already passed
        {5, -300, 217, 0},
    };
    for (const Case& c : cases) {
        start_clock_at(c.clock);
        set_tick_target(c.n);
        EXPECT_EQ(player().tick_target, c.target) << c.clock << " + " << c.n;
        wait_tick_target();
        EXPECT_EQ(ticks_since_start(), c.ticks) << c.clock << " + " << c.n;
        EXPECT_EQ(player().tick_target, no_tick_target);
        wait_tick_target();  // a second wait without a new target returns at once
        EXPECT_EQ(ticks_since_start(), c.ticks);
    }
}

TEST_F(PacingTest, WaitForATargetFoundTooFarAheadRunsToTheNextCycle) {
    start_clock_at(150);
    player().tick_target = 10;
    wait_tick_target();
    EXPECT_EQ(ticks_since_start(), 116);
}

// The wait comes first: the new target counts from the tick on which the old one was reached.
TEST_F(PacingTest, NextFrameWaitsForTheTargetThenSetsTheNextOne) {
    struct Case {
        int16_t pending;  // ticks to the current target, or none
        int64_t ticks;    // how long next_frame(3) takes
        int target;
    };
    const Case cases[] = {{5, 5, 48}, {no_tick_target, 0, 43}, {0, 0, 43}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        start_clock_at(40);
        if (c.pending == no_tick_target)
            player().tick_target = no_tick_target;
        else
            set_tick_target(c.pending);
        next_frame(3);
        EXPECT_EQ(ticks_since_start(), c.ticks);
        EXPECT_EQ(player().tick_target, c.target);
    }
}

TEST_F(PacingTest, FreeRunningReachesEveryTargetAtOnce) {
    player().free_running = 1;
    start_clock_at(100);
    set_tick_target(50);
    EXPECT_TRUE(tick_target_reached());
    wait_tick_target();
    EXPECT_EQ(ticks_since_start(), 0);
    player().free_running = 2;  // only 1 switches pacing off
    set_tick_target(50);
    EXPECT_FALSE(tick_target_reached());
}

TEST_F(PacingTest, KeyCheckTakesOneKeyAndTestsSpaceEscM) {
    struct Case {
        uint8_t ascii;
        uint8_t scan;
        KeyOutcome outcome;
    };
    const Case cases[] = {
        {' ', 0x39, KeyOutcome::end_effect},
        {'M', 0x32, KeyOutcome::end_effect},
        {'m', 0x32, KeyOutcome::end_effect},
        {0, 'M', KeyOutcome::keep_going},  // the right arrow is not M
        {'x', 0x2D, KeyOutcome::keep_going},
        {13, 0x1C, KeyOutcome::keep_going},
    };
    for (const Case& c : cases) {
        clear_key_buffer();
        push_key(c.ascii, c.scan);
        bool opens_settings = c.ascii == 'M' || c.ascii == 'm';
        if (opens_settings) push_key(13, 0x1C);  // Enter closes the settings screen
        EXPECT_EQ(effect_key_check(), c.outcome) << int(c.ascii) << "/" << int(c.scan);
        if (!opens_settings) {
            EXPECT_FALSE(key_waiting());
        }
        clear_key_buffer();
        push_key(c.ascii, c.scan);
        if (opens_settings) push_key(13, 0x1C);
        EXPECT_EQ(user_ended_effect(), c.outcome == KeyOutcome::end_effect) << int(c.ascii);
        clear_key_buffer();
    }
    EXPECT_EQ(effect_key_check(), KeyOutcome::keep_going);
}

TEST_F(PacingTest, SecondKeyWaitsForTheNextCheck) {
    push_key(' ', 0x39);
    push_key(27, 0x01);
    EXPECT_EQ(effect_key_check(), KeyOutcome::end_effect);
    EXPECT_TRUE(key_waiting());
    set_mode(ScreenMode::graphics_320x200);
    try {
        effect_key_check();
        ADD_FAILURE() << "Esc did not end the program";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(machine.mode, ScreenMode::text_80x25);
    }
}

// Esc on the settings screen that M opened from an effect ends the program on a cleared text
// screen, as Esc in the effect itself does.
TEST_F(PacingTest, EscOnTheSettingsScreenEndsTheProgram) {
    player().screen_texts[0] = "Settings heading";
    set_mode(ScreenMode::graphics_320x200);
    push_key('M', 0x32);
    push_key(27, 0x01);
    try {
        effect_key_check();
        ADD_FAILURE() << "Esc on the settings screen did not end the program";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(machine.mode, ScreenMode::text_80x25);
    EXPECT_EQ(machine.text_columns, 80);
    EXPECT_EQ(machine.text_rows, 25);
    int written = 0;
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            written += text_cell(row, column).character != ' ';
    EXPECT_EQ(written, 0);  // the heading and the table are gone
}

}  // namespace
