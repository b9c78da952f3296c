// The window's own keys as the window host translates them: F12 screenshots, F10 recordings, F9
// freezing, F7 and F8 speed, and the clock's pause and re-rating that they drive.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "hosts/window/window_keys.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "support/host_args.h"

namespace {

using namespace std::chrono_literals;

TEST(WindowHostKeys, FunctionKeysAreHostActionsWithAnyModifier) {
    struct Case {
        int32_t keycode;
        uint16_t modifiers;
        std::optional<HostEventKind> kind;
    };
    const Case cases[] = {
        {SDLK_F12, KMOD_NONE, HostEventKind::screenshot},
        {SDLK_F12, KMOD_LSHIFT, HostEventKind::screenshot},
        {SDLK_F10, KMOD_NONE, HostEventKind::record},
        {SDLK_F9, KMOD_NONE, HostEventKind::freeze},
        {SDLK_F9, KMOD_NUM, HostEventKind::freeze},
        {SDLK_F7, KMOD_NONE, HostEventKind::slower},
        {SDLK_F8, KMOD_LCTRL, HostEventKind::faster},
        {SDLK_F6, KMOD_NONE, HostEventKind::normal_speed},
        {SDLK_F5, KMOD_NONE, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<HostEvent> event = translate_window_key(c.keycode, c.modifiers).event;
        std::optional<HostEventKind> kind;
        if (event) kind = event->kind;
        EXPECT_EQ(kind, c.kind) << "key " << c.keycode << " mod " << c.modifiers;
    }
}

TEST(WindowHostKeys, SpeedStepsWithinItsRange) {
    struct Case {
        double speed;
        bool faster;
        double stepped;
    };
    const Case cases[] = {
        {1, false, 0.5},   {1, true, 2},        {0.15, false, 0.125}, {0.125, false, 0.1},
        {0.1, false, 0.1}, {0.1, true, 0.125},  {64, true, 100},      {100, true, 100},
        {100, false, 64},  {3, true, 4},        {3, false, 2},        {0.3, false, 0.25},
        {70, false, 64},   {0.11, true, 0.125}, {99.9, true, 100},    {0.5, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepped_speed(c.speed, c.faster), c.stepped)
            << c.speed << (c.faster ? " faster" : " slower");
}

// From any speed --speed can give, F7 alone and F8 alone each reach 1 on the way to their end,
// and come back to 1 from that end.
TEST(WindowHostKeys, EitherWayPassesTheNormalSpeed) {
    for (double start : {slowest_speed, 0.3, 1.0, 3.0, 99.0, fastest_speed})
        for (bool faster : {false, true}) {
            double speed = start;
            bool passed_one = speed == 1;
            for (int step = 0; step < 20; ++step) {
                speed = stepped_speed(speed, faster);
                passed_one = passed_one || speed == 1;
            }
            EXPECT_EQ(speed, faster ? fastest_speed : slowest_speed) << start;
            EXPECT_EQ(passed_one, faster ? start <= 1 : start >= 1) << start << faster;
            for (int step = 0; step < 20 && speed != 1; ++step)
                speed = stepped_speed(speed, !faster);
            EXPECT_EQ(speed, 1) << start
                                << (faster ? " back from the fastest" : " back from the slowest");
        }
}

// The real clock at 100 times the PC's rate runs about 1820 ticks a second, so a jump from a
// badly resumed or re-rated clock shows as hundreds of ticks; the bounds leave room for a
// loaded machine.
TEST(WindowHostKeys, PausedAndReRatedClockKeepsItsTickCount) {
    reset_machine();
    set_host_args({"--display=none"});
    start_clock(false, 0, 100);
    std::this_thread::sleep_for(50ms);
    set_clock_paused(true);
    int64_t paused_at = ticks_since_start();
    EXPECT_GE(paused_at, 90);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(ticks_since_start(), paused_at) << "ticks went on while paused";
    set_clock_paused(false);
    int64_t resumed = ticks_since_start();
    EXPECT_GE(resumed, paused_at);
    EXPECT_LE(resumed - paused_at, 40) << "the clock jumped on resuming";

    std::this_thread::sleep_for(50ms);
    int64_t before = ticks_since_start();
    set_clock_speed(0.1);
    int64_t after = ticks_since_start();
    EXPECT_DOUBLE_EQ(clock_speed(), 0.1);
    EXPECT_GE(after, before) << "the clock went back on the new rate";
    EXPECT_LE(after - before, 40) << "the clock jumped on the new rate";
    std::this_thread::sleep_for(150ms);  // 0.27 ticks at the new rate
    EXPECT_LE(ticks_since_start() - after, 1);
}

}  // namespace
