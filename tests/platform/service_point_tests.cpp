#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/service_point.h"
#include "support/host_args.h"

namespace {

// What a host was asked to do, kept apart from the host, which the core destroys on close.
struct HostCalls {
    int shows = 0;
    int closes = 0;
};

// A host that shows every frame at once and says what it is through its traits.
class CountingHost final : public Host {
public:
    CountingHost(HostCalls& calls, bool keys, bool wall_clock)
        : calls_(calls), keys_(keys), wall_clock_(wall_clock) {}
    Steady::duration frame_interval() const override { return {}; }
    void show() override { ++calls_.shows; }
    bool wait_input(Steady::time_point, std::vector<HostEvent>&) override { return false; }
    void beep() override {}
    bool delivers_keys() const override { return keys_; }
    bool needs_wall_clock() const override { return wall_clock_; }
    void close() override { ++calls_.closes; }

private:
    HostCalls& calls_;
    bool keys_;
    bool wall_clock_;
};

// Polls in a loop that draws between polls, so that every service point has a picture to show,
// for three ticks of the virtual clock (the real clock stays within far fewer).
void poll_while_drawing() {
    for (int step = 0; step < 3 * 16; ++step) {
        advance_idle_time();
        note_drawing();
        poll_key();
    }
}

// A host that delivers no keys and needs no wall clock is reached once a tick on the virtual
// clock; any other host, or the real clock, at every service point.
TEST(ServicePointTest, OnlyAQuietHostOnTheVirtualClockSkipsServicePointsWithinATick) {
    struct Case {
        const char* host;
        bool keys;
        bool wall_clock;
        bool virtual_clock;
        int shows;
    };
    const Case cases[] = {
        {"no keys, no wall clock", false, false, true, 4},  // ticks 0 to 3
        {"keys", true, false, true, 48},
        {"wall clock", false, true, true, 48},
        {"no keys, no wall clock, real clock", false, false, false, 48},
    };
    for (const Case& c : cases) {
        reset_machine();
        ASSERT_EQ(set_host_args({"--display=none", "--keys=100000:z"}), "");
        start_clock(c.virtual_clock, 0, 1);
        HostCalls calls;
        start_host(std::make_unique<CountingHost>(calls, c.keys, c.wall_clock), "test", ".");
        poll_while_drawing();
        EXPECT_EQ(calls.shows, c.shows) << c.host;
        close_host();
    }
}

// Before a host is started and after it is closed the machine runs on the headless host: the
// calls a program makes go on and reach no closed host.
TEST(ServicePointTest, AClosedHostIsNotReachedAgain) {
    reset_machine();
    ASSERT_EQ(set_host_args({"--display=none", "--clock=virtual", "--keys=100000:z"}), "");
    start_clock(true, 0, 1);
    poll_while_drawing();
    HostCalls calls;
    start_host(std::make_unique<CountingHost>(calls, true, true), "test", ".");
    close_host();
    poll_while_drawing();
    beep();
    tick_byte();
    EXPECT_EQ(calls.closes, 1);
    EXPECT_EQ(calls.shows, 0);
}

}  // namespace
