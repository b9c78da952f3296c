#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/recording.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "platform/service_point.h"
#include "support/gif_reader.h"
#include "support/host_args.h"
#include "support/temp_dir.h"

namespace {

// What a host was asked to do, kept apart from the host, which the core destroys on close.
struct HostCalls {
    int shows = 0;
    int closes = 0;
};

// What a host says of itself.
struct HostTraits {
    bool keys = false;
    bool wall_clock = false;
    bool every_tick = false;
    Steady::duration interval{};
};

// A host that counts its shows and says what it is through its traits.
class CountingHost final : public Host {
public:
    CountingHost(HostCalls& calls, HostTraits traits) : calls_(calls), traits_(traits) {}
    Steady::duration frame_interval() const override { return traits_.interval; }
    bool shows_every_virtual_tick() const override { return traits_.every_tick; }
    void show() override { ++calls_.shows; }
    bool wait_input(Steady::time_point, std::vector<HostEvent>&) override { return false; }
    void beep() override {}
    bool delivers_keys() const override { return traits_.keys; }
    bool needs_wall_clock() const override { return traits_.wall_clock; }
    void close() override { ++calls_.closes; }

private:
    HostCalls& calls_;
    HostTraits traits_;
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
        start_host(std::make_unique<CountingHost>(calls, HostTraits{c.keys, c.wall_clock}), "test",
                   ".");
        poll_while_drawing();
        EXPECT_EQ(calls.shows, c.shows) << c.host;
        close_host();
    }
}

// A mode switch shows the cleared screen at once, out of the frame pacing: the new screen's first
// picture, drawn right after it, is not held a frame interval behind it (a window's first
// picture), and a picture shown on the pacing still holds the next one back.
TEST(ServicePointTest, TheFirstPictureAfterAModeSwitchIsNotHeldBehindTheSwitch) {
    reset_machine();
    ASSERT_EQ(set_host_args({"--display=none"}), "");
    start_clock(false, 0, 1);
    HostCalls calls;
    start_host(
        std::make_unique<CountingHost>(calls, HostTraits{true, true, false, std::chrono::hours(1)}),
        "test", ".");
    auto draw_and_poll = [] {
        plot(1, 1, 2);
        poll_key();
    };
    set_mode(ScreenMode::graphics_640x480);
    EXPECT_EQ(calls.shows, 1) << "the switch";
    draw_and_poll();
    EXPECT_EQ(calls.shows, 2) << "the first picture after the switch";
    draw_and_poll();
    EXPECT_EQ(calls.shows, 2) << "the next, within the frame interval";
    set_mode(ScreenMode::graphics_320x200);
    draw_and_poll();
    EXPECT_EQ(calls.shows, 3) << "a switch within the interval of a paced picture";
    close_host();
}

// Before a host is started and after it is closed the machine runs on the headless host: the
// calls a program makes go on and reach no closed host.
TEST(ServicePointTest, AClosedHostIsNotReachedAgain) {
    reset_machine();
    ASSERT_EQ(set_host_args({"--display=none", "--clock=virtual", "--keys=100000:z"}), "");
    start_clock(true, 0, 1);
    poll_while_drawing();
    HostCalls calls;
    start_host(std::make_unique<CountingHost>(calls, HostTraits{true, true}), "test", ".");
    close_host();
    poll_while_drawing();
    beep();
    tick_byte();
    EXPECT_EQ(calls.closes, 1);
    EXPECT_EQ(calls.shows, 0);
}

// A host that asks for every tick of the virtual clock is shown once a tick, whatever its frame
// interval, at the moment the recording takes its frame: a run of 40 ticks shows ticks 0 to 40,
// the last at the service point that ends the run, 41 pictures as the recording holds 41 frames.
// A host on its frame interval alone is shown by the wall clock: once at most in a run this short
// (none when the wall clock began less than an interval before).
TEST(ServicePointTest, AHostOfEveryVirtualTickIsShownAsTheRecordingTakesFrames) {
    struct Case {
        const char* host;
        HostTraits traits;
        int shows;  // for the host on the frame interval: at most
    };
    constexpr Steady::duration an_hour = std::chrono::hours(1);
    const Case cases[] = {
        {"every tick", {.every_tick = true, .interval = an_hour}, 41},
        {"every tick, keys and wall clock", {true, true, true, an_hour}, 41},
        {"frame interval", {true, true, false, an_hour}, 1},
    };
    TempDir folder;
    for (const Case& c : cases) {
        std::filesystem::path path = folder / (std::string(c.host) + ".gif");
        reset_machine();
        set_mode(ScreenMode::graphics_320x200);
        ASSERT_EQ(set_host_args({"--clock=virtual", "--run-ticks=40", "--record=" + path.string()}),
                  "");
        start_clock(true, 0, 1);
        set_screen_capture({.record_frame = record_screen});
        HostCalls calls;
        start_host(std::make_unique<CountingHost>(calls, c.traits), "test", ".");
        try {
            // A pixel of its own each tick, so that no two ticks' pictures are alike; each clock
            // read is a service point.
            for (;;) {
                tick_byte();
                int tick = static_cast<int>(ticks_since_start());
                plot(tick % 320, tick / 320, 1 + tick % 15);
            }
        } catch (const ProgramEnd&) {
        }
        ASSERT_TRUE(finish_recording(ticks_since_start()));
        close_host();
        set_screen_capture({});
        if (c.traits.every_tick)
            EXPECT_EQ(calls.shows, c.shows) << c.host;
        else
            EXPECT_LE(calls.shows, c.shows) << c.host;
        Gif gif = read_gif(path);
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->ImageCount, 41) << c.host;
    }
    set_host_args({});
}

// A host whose user asks, once each, for the events it is given.
class AskingHost final : public Host {
public:
    explicit AskingHost(std::vector<HostEvent> asked) : asked_(std::move(asked)) {}
    Steady::duration frame_interval() const override { return {}; }
    void show() override {}
    bool wait_input(Steady::time_point, std::vector<HostEvent>& events) override {
        events.insert(events.end(), asked_.begin(), asked_.end());
        asked_.clear();
        return false;
    }
    void beep() override {}
    void close() override {}

private:
    std::vector<HostEvent> asked_;
};

// A screenshot or a recording the host keys ask for that cannot be written says why: the
// screenshot, a recording that cannot start, and one that starts but cannot be completed.
TEST(ServicePointTest, AFailedScreenshotOrRecordingSaysWhy) {
    struct Case {
        HostEventKind asked;
        int times;
        bool recording_starts;
        const char* said;  // the start of the last line on standard error
    };
    const Case cases[] = {
        {HostEventKind::screenshot, 1, false, "test: cannot write ./test-"},
        {HostEventKind::record, 1, false, "test: cannot record ./test-"},
        {HostEventKind::record, 2, true, "test: cannot write ./test-"},
    };
    static bool recording_starts = false;
    for (const Case& c : cases) {
        reset_machine();
        start_clock(true, 0, 1);
        recording_starts = c.recording_starts;
        set_screen_capture({
            .write_picture = [](const std::string&) { return false; },
            .start_recording = [](const std::string&, int64_t) { return recording_starts; },
            .stop_recording = [](int64_t) { return false; },
            .last_error = [] { return ENOSPC; },
        });
        start_host(std::make_unique<AskingHost>(std::vector<HostEvent>(c.times, {c.asked, {}})),
                   "test", ".");
        testing::internal::CaptureStderr();
        poll_key();
        std::string said = testing::internal::GetCapturedStderr();
        close_host();
        set_screen_capture({});
        std::string last_line = said.substr(said.find_last_of('\n', said.size() - 2) + 1);
        EXPECT_EQ(last_line.find(c.said), 0u) << said;
        EXPECT_NE(last_line.find(": No space left on device\n"), std::string::npos) << said;
    }
}

// A host that keeps what the core tells it to show: the status and the notices.
class TellingHost final : public Host {
public:
    explicit TellingHost(std::vector<std::string>& told) : told_(told) {}
    Steady::duration frame_interval() const override { return {}; }
    void show() override {}
    bool wait_input(Steady::time_point, std::vector<HostEvent>&) override { return false; }
    void beep() override {}
    void show_status(double speed, bool frozen, bool recording) override {
        told_.push_back(host_status_text(speed, frozen, recording));
    }
    void show_notice(const std::string& text) override { told_.push_back(text); }
    bool delivers_keys() const override { return false; }
    void close() override {}

private:
    std::vector<std::string>& told_;
};

// Without a replay a step back only says the program cannot, and the title offers no step back;
// a step on still goes on a tick. Frozen with no scripted key left, a host no key comes from ends
// the run.
TEST(ServicePointTest, WithoutAReplayAStepBackSaysTheProgramCannot) {
    reset_machine();
    set_replay_hook(nullptr);
    ASSERT_EQ(set_host_args({"--clock=virtual", "--keys=5:F9,5:Left,5:Right"}), "");
    std::vector<std::string> told;
    start_host(std::make_unique<TellingHost>(told), "test", ".");
    start_clock(true, 0, 1);
    try {
        for (;;) tick_byte();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(told, (std::vector<std::string>{"frozen at tick 5: F9 resumes, Right steps",
                                              "test cannot step back",
                                              "frozen at tick 6: F9 resumes, Right steps"}));
    close_host();
    set_host_args({});
}

}  // namespace
