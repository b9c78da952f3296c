// Steps while frozen, with the replay that rebuilds an earlier tick's picture: a program whose
// every tick leaves a picture of its own, and whose key changes what it draws from then on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/replay.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "platform/service_point.h"
#include "support/host_args.h"

namespace {

// A pixel a tick, in colour 2 once a key came, 1 before.
void plot_every_tick() {
    set_mode(ScreenMode::graphics_320x200);
    int colour = 1;
    for (;;) {
        tick_byte();
        if (!poll_key().empty()) colour = 2;
        auto tick = static_cast<int>(ticks_since_start());
        plot(tick % 320, tick / 320, colour);
    }
}

void set_nothing_aside() {}

const ProgramInfo program{"test",           "",      "",      plot_every_tick,
                          nullptr,          nullptr, nullptr, set_nothing_aside,
                          set_nothing_aside};

// The pixels the program leaves when run headless on the virtual clock with args.
std::vector<uint8_t> pixels_after(const std::vector<std::string>& args) {
    reset_machine();
    EXPECT_EQ(set_host_args(args), "");
    start_host(nullptr, "test", ".");
    start_clock(true, 0, 1);
    try {
        program.entry();
    } catch (const ProgramEnd&) {
    }
    set_host_args({});
    return {machine.pixels.begin(), machine.pixels.end()};
}

// Frozen at tick 20 with the key at tick 5: the steps on and back, and F9 going on from a
// picture of the past, end on the picture a plain run leaves at the tick they reach.
TEST(ReplayTest, StepsShowThePicturesOfAPlainRun) {
    struct Case {
        const char* keys;  // after 5:x,20:F9
        const char* run_ticks;
        int reached;
    };
    const Case cases[] = {
        {"20:Right,20:Right", "", 22},
        {"20:Left,20:Left,20:Left", "", 17},
        {"20:Left,20:Right", "", 20},
        {"20:Right,20:Left,20:Left,20:Right", "", 20},
        {"20:Left,20:Left,20:F9", "30", 30},
        {"20:Left,22:Right", "", 19},  // a key of a later tick than the frozen one never comes
    };
    allow_replays(program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::vector<std::string> args{"--clock=virtual", std::string("--keys=5:x,20:F9,") + c.keys};
        if (*c.run_ticks != '\0') args.push_back(std::string("--run-ticks=") + c.run_ticks);
        std::vector<uint8_t> stepped = pixels_after(args);
        EXPECT_TRUE(stepped == pixels_after({"--clock=virtual", "--keys=5:x",
                                             "--run-ticks=" + std::to_string(c.reached)}))
            << "not the picture of tick " << c.reached;
    }
    set_replay_hook(nullptr);
}

}  // namespace
