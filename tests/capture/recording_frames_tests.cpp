// Every frame of a recording, decoded, against the screen it was taken from: the programs' own
// drawing (tavik's effects, their palettes and cycling colours, mode switches, vortelan's show)
// recorded through the service points as a run records it, at both frame sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/recording.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/picture.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "platform/service_point.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "support/gif_reader.h"
#include "support/host_args.h"
#include "support/temp_dir.h"
#include "tavik/effects/effects.h"
#include "tavik/state/player_state.h"
#include "vortelan/sieve.h"

namespace {

// A picture as a viewer sees it, on the canvas of a logical screen: its size and a hash of its
// colours, so that a long run's pictures need not all be kept.
struct Seen {
    int width = 0;
    int height = 0;
    size_t colours = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seen_of(int width, int height, const std::vector<uint32_t>& rgb) {
    std::string_view bytes(reinterpret_cast<const char*>(rgb.data()), rgb.size() * 4);
    return {width, height, std::hash<std::string_view>{}(bytes)};
}

// The screens the recording was given, each as the frame shows it: stretched to 640x480 or at its
// own size, at the top left of a canvas of canvas_width x canvas_height, black elsewhere.
struct Screens {
    bool four_three = true;
    int canvas_width = max_width;
    int canvas_height = max_height;
    std::vector<IndexedPicture> taken;  // only those that differ from the one before
    int64_t last_tick = -1;

    void take() {
        IndexedPicture picture, stretched;
        take_screen_picture(picture);
        if (four_three) stretch_to_four_three(picture, stretched);
        IndexedPicture& shown = four_three ? stretched : picture;
        if (!taken.empty() && seen(taken.back()) == seen(shown)) return;
        taken.push_back(std::move(shown));
    }
    Seen seen(const IndexedPicture& picture) const {
        std::vector<uint32_t> canvas(static_cast<size_t>(canvas_width) * canvas_height, 0);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                canvas[y * canvas_width + x] =
                    picture.colours[picture.pixels[y * picture.width + x]];
        return seen_of(canvas_width, canvas_height, canvas);
    }
};

Screens screens;

// What the launcher's capture does at each service point, with the screen taken beside it: the
// recording takes a frame at its first call and whenever the tick moved.
void take_and_record(int64_t tick) {
    if (tick != screens.last_tick) screens.take();
    screens.last_tick = tick;
    record_screen(tick);
}

class RecordingFramesTest : public ::testing::TestWithParam<RecordSize> {
protected:
    void TearDown() override {
        set_screen_capture({});
        set_host_args({});
        start_clock(false, 0, 1);
    }

    // Runs `program` on a fresh machine on the virtual clock, recorded until it ends or
    // run_ticks pass, then checks every frame against the screens.
    void record_run(int run_ticks, const std::function<void()>& program) {
        reset_machine();
        start_clock(true, 0.5 / pit_tick_rate_hz, 1);
        bool four_three = GetParam() == RecordSize::four_three;
        screens = Screens{};
        screens.four_three = four_three;
        ASSERT_EQ(set_host_args({"--record=" + path.string(),
                                 four_three ? "--record-size=4:3" : "--record-size=native",
                                 "--run-ticks=" + std::to_string(run_ticks)}),
                  "");
        set_screen_capture({nullptr, take_and_record, nullptr, nullptr});
        try {
            program();
        } catch (const ProgramEnd&) {
        }
        // The screen left behind is the frame of the end's tick, in place of the one taken at
        // that tick's first service point, if it had one.
        int64_t end_tick = ticks_since_start();
        if (end_tick == screens.last_tick) screens.taken.pop_back();
        screens.take();
        ASSERT_TRUE(finish_recording(end_tick));
        check_frames();
    }

    void check_frames() {
        Gif gif = read_gif(path);
        ASSERT_TRUE(gif);
        screens.canvas_width = gif->SWidth;
        screens.canvas_height = gif->SHeight;
        ASSERT_EQ(gif->ImageCount, static_cast<int>(screens.taken.size()));
        int frame = 0;
        each_frame_picture(gif.get(), [&](const std::vector<uint32_t>& picture) {
            ASSERT_EQ(seen_of(gif->SWidth, gif->SHeight, picture),
                      screens.seen(screens.taken[frame]))
                << "frame " << frame << " of " << gif->ImageCount;
            ++frame;
        });
    }

    TempDir folder;
    std::filesystem::path path = folder / "run.gif";
};

// Reads the clock until the next tick, so that the screen drawn is recorded.
void next_tick_wait() {
    int start = tick_byte();
    while (tick_byte() == start) {
    }
}

// An effect with a few iterations, in the player's state as it runs one.
void run_effect_briefly(const EffectEntry& effect, int16_t bank_base) {
    player().effect_record = effect.record;
    player().bank_base = bank_base;
    EffectRecord& record = player().effect_table[effect.record];
    record.iter_min = 2;
    record.iter_span = 0;
    record.iter_scale = 1;
    effect.run();
}

// Every effect in turn, each in the other palette bank, with switches to the text mode and to
// 640x480 between some of them.
void effects_and_mode_switches() {
    reset_player();
    player().free_running = 1;
    int16_t bank = 0;
    for (const EffectEntry& effect : effect_list) {
        if (effect.record == 4) {
            set_mode(ScreenMode::text_80x25);
            print_text("text between the effects", true);
            next_tick_wait();
        }
        if (effect.record == 7) {
            set_mode(ScreenMode::graphics_640x480);
            fill_box(10, 10, 300, 400, 12);
            next_tick_wait();
        }
        if (machine.mode != ScreenMode::graphics_320x200) set_mode(ScreenMode::graphics_320x200);
        run_effect_briefly(effect, bank);
        bank = static_cast<int16_t>(palette_bank_size - bank);
    }
}

TEST_P(RecordingFramesTest, EveryFrameOfTavikEffectsIsTheScreenItCameFrom) {
    record_run(2500, effects_and_mode_switches);
}

TEST_P(RecordingFramesTest, EveryFrameOfVortelanIsTheScreenItCameFrom) {
    record_run(400, [] {
        reset_sieve();
        run_sieve();
    });
}

INSTANTIATE_TEST_SUITE_P(BothSizes, RecordingFramesTest,
                         ::testing::Values(RecordSize::four_three, RecordSize::native),
                         [](const auto& info) {
                             return info.param == RecordSize::native ? "Native" : "FourThree";
                         });

}  // namespace
