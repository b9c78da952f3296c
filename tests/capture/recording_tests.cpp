#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/recording.h"
#include "platform/machine.h"
#include "platform/picture.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "support/gif_reader.h"
#include "support/host_args.h"
#include "support/temp_dir.h"

namespace {

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        ASSERT_EQ(set_host_args({"--record=" + path.string()}), "");
    }
    void TearDown() override { set_host_args({}); }
    // Frames at the mode's own resolution, where a rectangle's coordinates are the screen's.
    void record_native() {
        ASSERT_EQ(set_host_args({"--record=" + path.string(), "--record-size=native"}), "");
    }

    // Records ticks 0 to end_tick, calling draw(tick) before each tick's service point.
    template <typename Draw>
    Gif record(int64_t end_tick, Draw draw) {
        for (int64_t tick = 0; tick <= end_tick; ++tick) {
            draw(tick);
            record_screen(tick);
        }
        EXPECT_TRUE(finish_recording(end_tick));
        return read_gif(path);
    }

    TempDir folder;
    std::filesystem::path path = folder / "run.gif";
};

TEST_F(RecordingTest, DelaysFollowTheExactTickRateWithTheRemainderCarried) {
    set_mode(ScreenMode::graphics_320x200);
    // A new pixel in a colour of its own every tick: 1821 frames of 5 or 6 centiseconds.
    Gif gif = record(1820, [](int64_t tick) { plot(tick % 320, tick / 320, 1 + tick % 15); });
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->ImageCount, 1821);
    // Ticks 0 to 1820, the last held one tick: 1821 ticks of 65536/1193182 s are 100.01 s.
    EXPECT_EQ(total_delay(gif.get()), 10001);
    for (int delay : delays_of(gif.get())) EXPECT_TRUE(delay == 5 || delay == 6) << delay;
}

TEST_F(RecordingTest, UnchangedTicksLengthenThePreviousFrame) {
    set_mode(ScreenMode::graphics_320x200);
    Gif gif = record(100, [](int64_t tick) {
        if (tick == 10 || tick == 11) plot(1, 1, static_cast<int>(tick));
        if (tick == 12) plot(1, 1, 11);  // the same colour again changes nothing
    });
    ASSERT_TRUE(gif);
    // Frames start at ticks 0, 10 and 11 (centiseconds 0, 54 and 60; tick 101 ends at 554).
    EXPECT_EQ(delays_of(gif.get()), (std::vector<int>{54, 6, 494}));
}

TEST_F(RecordingTest, SeveralTicksWithoutAServicePointShowTheEarlierPicture) {
    set_mode(ScreenMode::graphics_320x200);
    record_screen(0);
    plot(0, 0, 5);
    record_screen(3);  // ticks 1 and 2 passed unseen: the first picture holds until tick 3
    ASSERT_TRUE(finish_recording(3));
    Gif gif = read_gif(path);
    ASSERT_TRUE(gif);
    EXPECT_EQ(delays_of(gif.get()), (std::vector<int>{16, 5}));
}

TEST_F(RecordingTest, APictureHeldLongerThanADelayCanSayIsWrittenAgainForTheRest) {
    set_mode(ScreenMode::graphics_320x200);
    record_screen(0);
    ASSERT_TRUE(finish_recording(20000));  // 20001 ticks are 109856 cs; a delay holds 65535
    Gif gif = read_gif(path);
    ASSERT_TRUE(gif);
    EXPECT_EQ(delays_of(gif.get()), (std::vector<int>{65535, 44321}));
}

TEST_F(RecordingTest, AFrameHoldsOnlyTheRectangleThatChanged) {
    record_native();
    set_mode(ScreenMode::graphics_320x200);
    Gif gif = record(2, [](int64_t tick) {
        if (tick == 1) {
            plot(40, 30, 9);
            plot(45, 50, 9);
        }
    });
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 2);
    const GifImageDesc& first = gif->SavedImages[0].ImageDesc;
    EXPECT_EQ((std::vector<int>{first.Left, first.Top, first.Width, first.Height}),
              (std::vector<int>{0, 0, 320, 200}));
    const SavedImage& second = gif->SavedImages[1];
    const GifImageDesc& desc = second.ImageDesc;
    EXPECT_EQ((std::vector<int>{desc.Left, desc.Top, desc.Width, desc.Height}),
              (std::vector<int>{40, 30, 6, 21}));
    // The changed corners carry the new colour; the unchanged pixels between them keep the canvas.
    int transparent = control_of(gif.get(), 1).TransparentColor;
    ASSERT_NE(transparent, NO_TRANSPARENT_COLOR);
    EXPECT_EQ(colour_of(gif.get(), 1, second.RasterBits[0]), palette_rgb(9));
    EXPECT_EQ(colour_of(gif.get(), 1, second.RasterBits[6 * 21 - 1]), palette_rgb(9));
    EXPECT_EQ(second.RasterBits[1], transparent);
}

// The global table is settled by the first frame with many colours: a frame before it carries
// a table of the few colours it shows. Then a frame whose colours are all in the global table, at
// any entry, is written with it; one that shows a colour the table lacks carries a table of
// only its colours and its transparent index, as few entries as a power of two allows.
TEST_F(RecordingTest, AFrameCarriesATableOnlyOfTheColoursTheGlobalOneLacks) {
    record_native();
    set_mode(ScreenMode::graphics_320x200);
    const int32_t red = 63;
    const int32_t blue = 63 * 65536;
    const int32_t odd = 1 + 2 * 256 + 3 * 65536;  // in no entry of the default palette
    std::vector<uint32_t> palette;                // as the frame with many colours shows
    Gif gif = record(5, [&](int64_t tick) {
        if (tick == 0) {
            set_palette(4, red);
            plot(10, 10, 4);
        }
        if (tick == 1) {  // a hundred colours of the default palette
            for (int x = 0; x < 100; ++x) fill_box(3 * x, 50, 3 * x + 2, 60, 16 + x);
            for (int index = 0; index < 256; ++index) palette.push_back(palette_rgb(index));
        }
        if (tick == 2) set_palette(4, odd);
        if (tick == 3) set_palette(4, blue);
        if (tick == 4) set_palette(4, red);
        if (tick == 5) set_palette(5, blue);  // no pixel shows entry 5: nothing to record
    });
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 5);
    const ColorMapObject* first = gif->SavedImages[0].ImageDesc.ColorMap;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ColorCount, 2);  // black and red
    ASSERT_TRUE(gif->SColorMap);
    EXPECT_EQ(gif->SColorMap->ColorCount, 256);
    EXPECT_EQ(gif->SavedImages[1].ImageDesc.ColorMap, nullptr);
    for (int index = 0; index < 256; ++index)
        EXPECT_EQ(colour_of(gif.get(), 1, index), palette[index]);
    const SavedImage& odd_frame = gif->SavedImages[2];
    ASSERT_TRUE(odd_frame.ImageDesc.ColorMap);
    EXPECT_EQ(odd_frame.ImageDesc.ColorMap->ColorCount, 2);  // the colour and the transparent index
    EXPECT_EQ(colour_of(gif.get(), 2, odd_frame.RasterBits[0]), 0x04080Cu);
    // Only the one pixel in colour 4 looks different.
    EXPECT_EQ((std::vector<int>{odd_frame.ImageDesc.Left, odd_frame.ImageDesc.Top,
                                odd_frame.ImageDesc.Width, odd_frame.ImageDesc.Height}),
              (std::vector<int>{10, 10, 1, 1}));
    // Blue is in the global table, at another entry than 4: the pixel takes that entry.
    const SavedImage& blue_frame = gif->SavedImages[3];
    EXPECT_EQ(blue_frame.ImageDesc.ColorMap, nullptr);
    EXPECT_NE(blue_frame.RasterBits[0], 4);
    EXPECT_EQ(colour_of(gif.get(), 3, blue_frame.RasterBits[0]), 0x0000FFu);
    const SavedImage& red_frame = gif->SavedImages[4];
    EXPECT_EQ(red_frame.ImageDesc.ColorMap, nullptr);
    EXPECT_EQ(red_frame.RasterBits[0], 4);
}

// Each pixel of 320x200 is 2 wide and its rows 2 or 3 high (rows 0 to 1 show row 0, rows 2 to 4
// row 1), as in a 640x480 window.
TEST_F(RecordingTest, FramesAreStretchedTo640x480AsTheWindowShowsThem) {
    set_mode(ScreenMode::graphics_320x200);
    Gif gif = record(2, [](int64_t tick) {
        if (tick == 1) plot(1, 1, 9);
    });
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, 640);
    EXPECT_EQ(gif->SHeight, 480);
    ASSERT_EQ(gif->ImageCount, 2);
    EXPECT_EQ(gif->SavedImages[0].ImageDesc.Width, 640);
    EXPECT_EQ(gif->SavedImages[0].ImageDesc.Height, 480);
    const SavedImage& dot = gif->SavedImages[1];
    EXPECT_EQ((std::vector<int>{dot.ImageDesc.Left, dot.ImageDesc.Top, dot.ImageDesc.Width,
                                dot.ImageDesc.Height}),
              (std::vector<int>{2, 2, 2, 3}));
    for (int pixel = 0; pixel < 6; ++pixel)
        EXPECT_EQ(colour_of(gif.get(), 1, dot.RasterBits[pixel]), palette_rgb(9));
}

// The text mode's 400 rows become 480: the first row of cells covers rows 0 to 18. A switch to
// 320x200 keeps the size, so nothing is cleared.
TEST_F(RecordingTest, TextModeIsStretchedTo480RowsAndAModeSwitchKeepsTheCanvas) {
    const uint32_t yellow = palette_rgb(14), blue = palette_rgb(1);
    Gif gif = record(3, [](int64_t tick) {
        if (tick == 0) text_cell(1, 1) = TextCell{'A', 0x1E};
        if (tick == 2) set_mode(ScreenMode::graphics_320x200);
    });
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, 640);
    EXPECT_EQ(gif->SHeight, 480);
    ASSERT_EQ(gif->ImageCount, 2);
    const SavedImage& text = gif->SavedImages[0];
    ASSERT_EQ(text.ImageDesc.Height, 480);
    int ink = 0, paper = 0;
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t colour = colour_of(gif.get(), 0, text.RasterBits[y * 640 + x]);
            ink += colour == yellow;
            paper += colour == blue;
        }
    EXPECT_EQ(ink + paper, 8 * 19);
    EXPECT_EQ(colour_of(gif.get(), 0, text.RasterBits[19 * 640]), 0u);  // black paper below
    EXPECT_EQ(control_of(gif.get(), 0).DisposalMode, DISPOSE_DO_NOT);
    EXPECT_EQ(gif->SavedImages[1].ImageDesc.Width, 640);
    EXPECT_EQ(gif->SavedImages[1].ImageDesc.Height, 480);
}

TEST_F(RecordingTest, NativeFramesKeepTheTextModeAndASmallerModeClearsTheCanvasFirst) {
    record_native();
    // Text mode at start, then 320x200 from tick 2.
    const uint32_t yellow = palette_rgb(14), blue = palette_rgb(1);
    Gif gif = record(3, [](int64_t tick) {
        if (tick == 0) text_cell(1, 1) = TextCell{'A', 0x1E};
        if (tick == 2) set_mode(ScreenMode::graphics_320x200);
    });
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, 640);
    EXPECT_EQ(gif->SHeight, 400);
    ASSERT_EQ(gif->ImageCount, 2);
    const SavedImage& text = gif->SavedImages[0];
    EXPECT_EQ(text.ImageDesc.Width, 640);
    EXPECT_EQ(text.ImageDesc.Height, 400);
    EXPECT_EQ(gif->SColorMap->ColorCount, 16);
    // The cell of "A" holds only yellow ink on blue paper, some of each.
    int ink = 0, paper = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t colour = colour_of(gif.get(), 0, text.RasterBits[y * 640 + x]);
            ink += colour == yellow;
            paper += colour == blue;
        }
    EXPECT_GT(ink, 8);
    EXPECT_GT(paper, 8);
    EXPECT_EQ(ink + paper, 8 * 16);
    EXPECT_EQ(control_of(gif.get(), 0).DisposalMode, DISPOSE_BACKGROUND);
    const SavedImage& graphics = gif->SavedImages[1];
    EXPECT_EQ(graphics.ImageDesc.Width, 320);
    EXPECT_EQ(graphics.ImageDesc.Height, 200);
    EXPECT_EQ(colour_of(gif.get(), 1, graphics.RasterBits[0]), 0u);  // cleared: all black
}

// A recording started mid-run, as the window's key starts it, begins at its tick and ends when
// stopped; only one runs at a time, and without one a stop writes nothing.
TEST_F(RecordingTest, ARecordingStartedMidRunHoldsTheTicksFromItsStartToItsStop) {
    ASSERT_EQ(set_host_args({}), "");
    set_mode(ScreenMode::graphics_320x200);
    EXPECT_FALSE(stop_recording(0));
    for (int64_t tick = 0; tick < 5; ++tick) record_screen(tick);
    ASSERT_TRUE(start_recording(path.string(), 5));
    EXPECT_EQ(recording_path(), path.string());
    EXPECT_FALSE(start_recording((folder / "other.gif").string(), 6));
    for (int64_t tick = 6; tick <= 10; ++tick) {
        if (tick == 7) plot(1, 1, 9);
        record_screen(tick);
    }
    ASSERT_TRUE(stop_recording(10));
    EXPECT_EQ(recording_path(), "");
    EXPECT_TRUE(finish_recording(12));  // nothing runs: nothing to write
    Gif gif = read_gif(path);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, 640);
    // Ticks 5 and 6, then 7 to 10 and the one tick the last picture is held.
    EXPECT_EQ(delays_of(gif.get()), (std::vector<int>{11, 22}));
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"run.gif"});
}

TEST_F(RecordingTest, WithRecordTheKeyStartsNoSecondRecording) {
    record_screen(0);
    EXPECT_FALSE(start_recording((folder / "other.gif").string(), 1));
    EXPECT_TRUE(finish_recording(1));
    EXPECT_FALSE(std::filesystem::exists(folder / "other.gif"));
}

TEST_F(RecordingTest, AFileThatCannotBeWrittenIsReportedAndNotLeftBehind) {
    std::filesystem::path missing = folder / "no-such-folder" / "run.gif";
    ASSERT_EQ(set_host_args({"--record=" + missing.string()}), "");
    record_screen(0);
    record_screen(1);
    EXPECT_FALSE(finish_recording(1));
    EXPECT_FALSE(std::filesystem::exists(missing));
    ASSERT_EQ(set_host_args({}), "");
    EXPECT_FALSE(start_recording(missing.string(), 2));
    EXPECT_EQ(recording_path(), "");
}

}  // namespace
