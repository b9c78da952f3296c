/*
 * Draws known screens into the global machine, writes them as PNG files at the screen's own size
 * or stretched to 640x480, and reads them back to compare size, colour type, palette and pixels.
 * The fixture resets the machine before a test draws, so a test starts from the reset state and
 * not from the last one's drawing. Expected colours come from the machine's six-bit palette
 * through widened(), whose arithmetic has a test of its own.
 */
#include <gtest/gtest.h>

#include <array>

#include "capture/snapshot.h"
#include "platform/font.h"
#include "platform/machine.h"
#include "platform/picture.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace {

class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override { reset_machine(); }

    TempDir folder;
};

std::array<uint8_t, 3> widened(const Rgb6& c) {
    return {static_cast<uint8_t>(widen_component(c.red)),
            static_cast<uint8_t>(widen_component(c.green)),
            static_cast<uint8_t>(widen_component(c.blue))};
}

TEST(WidenComponent, KeepsTheSixBitsOnTopAndReachesFullScale) {
    for (int c = 0; c < 64; ++c) {
        // For c = 32 the result is 130: 130 >> 2 gives back 32, and 130 & 3 is 2, which is 32 >>
        // 4.
        int wide = widen_component(c);
        EXPECT_EQ(wide >> 2, c);
        EXPECT_EQ(wide & 3, c >> 4);  // the top bits repeat, so 63 is full white
    }
    EXPECT_EQ(widen_component(0), 0);
    EXPECT_EQ(widen_component(63), 255);
}

TEST_F(SnapshotTest, A320x200ScreenIsItsIndicesAndTheWidenedPalette) {
    set_mode(ScreenMode::graphics_320x200);
    // Seven is odd, so 320 pixels in a row run through all 256 indices, and a row starts 193
    // further on (mod 256) than the one above: shifted or swapped rows would show.
    for (int i = 0; i < 320 * 200; ++i)
        machine.pixels[i] = static_cast<uint8_t>((i * 7 + i / 320) & 0xFF);
    set_palette(200, 63 + 256 * 32 + 65536 * 1);
    ASSERT_TRUE(write_snapshot(folder / "shot.png"));

    PngImage image;
    ASSERT_TRUE(read_png(folder / "shot.png", image));
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(image.bit_depth, 8);
    ASSERT_EQ(image.palette.size(), 256u);
    for (int index = 0; index < 256; ++index)
        EXPECT_EQ(image.palette[index], widened(machine.palette[index]));
    // Worked out without widen_component: red 63 gives 252 + 3, green 32 gives 128 + 2, blue 1
    // gives 4 + 0.
    EXPECT_EQ(image.palette[200], (std::array<uint8_t, 3>{255, 130, 4}));
    // ASSERT stops at the first wrong pixel, where EXPECT could report 64000 of them.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(image.index_at(x, y), machine.pixels[y * 320 + x]);
}

TEST_F(SnapshotTest, A640x480ScreenHasSixteenColours) {
    set_mode(ScreenMode::graphics_640x480);
    machine.pixels[479 * 640 + 639] = 14;
    ASSERT_TRUE(write_snapshot(folder / "shot.png"));
    PngImage image;
    ASSERT_TRUE(read_png(folder / "shot.png", image));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_EQ(image.palette.size(), 16u);
    EXPECT_EQ(image.index_at(639, 479), 14);
    EXPECT_EQ(image.rgb_at(639, 479), widened(machine.palette[14]));
}

TEST_F(SnapshotTest, TheTextModeIsTheGridDrawnWithTheFont) {
    // No set_mode here: the test relies on the reset leaving the machine in text mode.
    set_text_colour(14);
    move_cursor(25, 80);
    print_text("\xDB");  // full block in the last cell
    ASSERT_TRUE(write_snapshot(folder / "text.png"));
    PngImage image;
    ASSERT_TRUE(read_png(folder / "text.png", image));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 400);
    EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_RGB);
    // Row 25, column 80 counts from 1, so the 8x16 cell covers x 632 to 639 and y 384 to 399. Two
    // opposite corners are lit, and x 631 belongs to the blank cell before it.
    EXPECT_EQ(image.rgb_at(639, 399), widened(machine.palette[14]));
    EXPECT_EQ(image.rgb_at(632, 384), widened(machine.palette[14]));
    EXPECT_EQ(image.rgb_at(631, 399), widened(machine.palette[0]));
}

// A screenshot is 640x480 as the window shows it: a 320x200 pixel is 2 wide and 2 or 3 rows high
// (row 1 covers rows 2 to 4), the text mode's last row of cells covers rows 461 to 479.
TEST_F(SnapshotTest, AFourThreePictureIsTheScreenStretchedAsTheWindowShowsIt) {
    set_mode(ScreenMode::graphics_320x200);
    machine.pixels[1 * 320 + 1] = 9;
    ASSERT_TRUE(write_four_three_picture(folder / "shot.png"));
    PngImage image;
    ASSERT_TRUE(read_png(folder / "shot.png", image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    EXPECT_EQ(image.palette.size(), 256u);
    // The range takes in a border one pixel wide around the 2x3 block, so a block too large or out
    // of place fails too.
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 4; ++x)
            EXPECT_EQ(image.index_at(x, y), x >= 2 && x <= 3 && y >= 2 && y <= 4 ? 9 : 0)
                << x << "," << y;

    set_mode(ScreenMode::text_80x25);
    set_text_colour(14);
    move_cursor(25, 80);
    print_text("\xDB");
    ASSERT_TRUE(write_four_three_picture(folder / "text.png"));
    ASSERT_TRUE(read_png(folder / "text.png", image));
    ASSERT_EQ(image.height, 480);
    EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(image.palette.size(), 16u);
    EXPECT_EQ(image.index_at(639, 461), 14);
    EXPECT_EQ(image.index_at(639, 460), 0);
    EXPECT_EQ(image.rgb_at(639, 479), widened(machine.palette[14]));
}

TEST_F(SnapshotTest, AnUnwritablePathIsReportedNotThrown) {
    for (auto write : {write_snapshot, write_four_three_picture}) {
        EXPECT_FALSE(write(folder / "missing-folder" / "shot.png"));
        EXPECT_FALSE(write(folder.path().string()));  // a folder, not a file
    }
}

}  // namespace
