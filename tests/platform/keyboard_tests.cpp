#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/service_point.h"
#include "support/host_args.h"

namespace {

void start_virtual(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--display=none", "--clock=virtual"};
    args.insert(args.end(), extra.begin(), extra.end());
    reset_machine();
    ASSERT_EQ(set_host_args(args), "");
    start_clock(true, 0, 1);
}

// A scripted key still to come keeps idle polls polling instead of ending the run.
const std::string key_to_come = "--keys=100000:z";

TEST(KeyboardTest, BufferHoldsFifteenKeysAndRefusesMore) {
    start_virtual({key_to_come});
    for (char key = 'a'; key < 'a' + 16; ++key) push_key(static_cast<uint8_t>(key), 0);
    for (char key = 'a'; key < 'a' + 15; ++key) EXPECT_EQ(poll_key(), std::string(1, key));
    EXPECT_EQ(poll_key(), "");
}

TEST(KeyboardTest, ExtendedKeyPollsAsNulAndScanCode) {
    start_virtual();
    push_key(0, 'H');  // the up arrow
    push_key('a', 0x1E);
    EXPECT_EQ(poll_key(), std::string("\0H", 2));
    EXPECT_EQ(poll_key(), "a");
}

TEST(KeyboardTest, ScriptedKeysArriveAtTheirTick) {
    start_virtual({"--keys=2:a,2:Up,5:Esc"});
    std::vector<std::pair<std::string, int64_t>> arrived;
    while (ticks_since_start() < 7) {
        tick_byte();
        std::string key = poll_key();
        if (!key.empty()) arrived.emplace_back(key, ticks_since_start());
    }
    using Arrival = std::pair<std::string, int64_t>;
    EXPECT_EQ(arrived, (std::vector<Arrival>{{"a", 2}, {std::string("\0H", 2), 2}, {"\x1b", 5}}));
}

// A service point within the tick of the last acts on what changed since: new options, a new
// capture.
TEST(KeyboardTest, APollWithinATickSeesWhatChangedSinceTheLast) {
    static std::vector<int64_t> frames;
    struct Case {
        const char* change;
        void (*make)();
        std::string key;
        std::vector<int64_t> frames;
    };
    const Case cases[] = {
        {"options with a key due now",
         [] {
             ASSERT_EQ(set_host_args({"--clock=virtual", "--keys=0:q"}), "");
         },
         "q",
         {}},
        {"a capture that records",
         [] { set_screen_capture({.record_frame = [](int64_t tick) { frames.push_back(tick); }}); },
         "",
         {0}},
    };
    for (const Case& c : cases) {
        start_virtual();
        frames.clear();
        EXPECT_EQ(poll_key(), "") << c.change;
        c.make();
        machine.draw_calls++;
        EXPECT_EQ(poll_key(), c.key) << c.change;
        EXPECT_EQ(frames, c.frames) << c.change;
        set_screen_capture({});
    }
}

// A poll right after a clock read leaves the clock alone, so a loop that reads the clock and
// polls still takes 16 reads a tick; polls with nothing between them move it on 1/16 each.
TEST(KeyboardTest, OnlyIdlePollsMoveTheVirtualClock) {
    start_virtual({key_to_come});
    int reads = 1;
    while (tick_byte() == 0) {
        poll_key();
        ++reads;
    }
    EXPECT_EQ(reads, 16);

    int polls = 0;
    while (ticks_since_start() < 3) {
        poll_key();
        ++polls;
    }
    EXPECT_EQ(polls, 1 + 32);  // the first follows a read
}

TEST(KeyboardTest, WaitKeyLeavesTheKeyAndEndsWhenNoneCanCome) {
    start_virtual({"--keys=3:x"});
    wait_key();
    EXPECT_EQ(ticks_since_start(), 3);
    EXPECT_EQ(poll_key(), "x");
    try {
        wait_key();
        FAIL() << "wait_key returned without a key";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

// An idle key loop is a wait too: once no key can come it ends the run, however it polls. A
// poll that finds a key, or follows drawing, is not idle and returns.
// A key loop that no key can end ends the run once it has polled idly for five minutes of the
// clock; a shorter run of idle polls (an effect's checks between steps that draw nothing) goes on.
TEST(KeyboardTest, AnIdleKeyLoopEndsTheRunWhenNoKeyCanCome) {
    constexpr int64_t five_minutes = 5461;  // ticks
    start_virtual({"--keys=2:x"});
    std::string key;
    while (key.empty()) key = poll_key();
    EXPECT_EQ(key, "x");
    machine.draw_calls++;
    EXPECT_EQ(poll_key(), "");
    const int64_t idle_from = ticks_since_start();
    try {
        while (ticks_since_start() < idle_from + five_minutes - 1) EXPECT_EQ(poll_key(), "");
        machine.draw_calls++;  // a step that draws: the idle run starts again
        const int64_t again = ticks_since_start();
        while (ticks_since_start() < again + five_minutes + 2) EXPECT_EQ(poll_key(), "");
        FAIL() << "idle polls went on though no key can come";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
        EXPECT_GE(ticks_since_start(), idle_from + 2 * five_minutes - 2);
    }
}

}  // namespace
