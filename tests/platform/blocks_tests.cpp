/*
 * Checks copy_block and paste_block against results worked out by hand: the size block_words asks
 * for, the exact words of a buffer in each graphics mode, a copy and paste that must give the
 * picture back, the five paste actions, and the calls that must stop the program. The layout and
 * size of a block depend on the current mode, so the mode is set before a buffer is sized or
 * filled. Pictures are drawn with plot and checked with read_pixel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

// The machine is global, so the reset before each test keeps the mode and pixels of one test out
// of the next.
class BlockTest : public ::testing::Test {
protected:
    void SetUp() override { reset_machine(); }
};

// A picture where every pixel differs from its neighbours in every colour bit.
void paint_pattern(int left, int top, int width, int height) {
    // The colour depends on the place inside the rectangle, not on the screen, so the same size
    // painted elsewhere gives the same picture.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) plot(left + x, top + y, x * 7 + y * 13 + 1);
}

bool same_picture(int ax, int ay, int bx, int by, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (read_pixel(ax + x, ay + y) != read_pixel(bx + x, by + y)) return false;
    return true;
}

TEST_F(BlockTest, WordsNeededPerMode) {
    struct Case {
        ScreenMode mode;
        int width, height, words;
    };
    // Two header words come first, then the pixel bytes rounded up to whole words. Planar rows
    // take four planes of whole bytes: 9 pixels need 2 bytes a plane, 8 bytes in all, so 4 words
    // and the header make 6. With a byte per pixel, 319 bytes round up to 160 words, giving 162.
    for (Case c : {Case{ScreenMode::graphics_640x480, 16, 16, 66},
                   {ScreenMode::graphics_640x480, 9, 1, 6},
                   {ScreenMode::graphics_640x480, 640, 480, 2 + 640 * 480 / 4},
                   {ScreenMode::graphics_320x200, 319, 1, 162},
                   {ScreenMode::graphics_320x200, 3, 1, 4},
                   {ScreenMode::graphics_320x200, 4, 2, 6}}) {
        set_mode(c.mode);
        EXPECT_EQ(block_words(c.width, c.height), c.words) << c.width << "x" << c.height;
    }
}

TEST_F(BlockTest, ByteBlocksHoldOnePixelPerByteLowByteFirst) {
    set_mode(ScreenMode::graphics_320x200);
    const int colours[] = {0x01, 0x02, 0x83, 0x04, 0xF5, 0x06};
    for (int i = 0; i < 6; ++i) plot(10 + i % 3, 20 + i / 3, colours[i]);
    // Six pixels fill three words after the header, so the sixth word must keep its filler.
    std::vector<int16_t> buffer(6, 0x5555);
    copy_block(12, 21, 10, 20, buffer);  // corners in either order
    // The width is stored in bits, 3 * 8 = 24. Rows follow each other without padding: 0x0483
    // joins the last pixel of the first row to the first of the second.
    std::vector<int16_t> expected{24, 2, 0x0201, 0x0483, 0x06F5, 0x5555};
    EXPECT_EQ(buffer, expected);

    std::vector<int16_t> odd(4, 0x5555);
    copy_block(10, 20, 12, 20, odd);
    // Three bytes leave half a word over, and its high byte is written as 0 rather than left as
    // filler.
    EXPECT_EQ(odd, (std::vector<int16_t>{24, 1, 0x0201, 0x0083}));
}

TEST_F(BlockTest, PlanarBlocksHoldFourBitPlanesPerRow) {
    set_mode(ScreenMode::graphics_640x480);
    plot(100, 50, 1);   // plane 0 only
    plot(101, 50, 2);   // plane 1 only
    plot(108, 50, 15);  // every plane, first pixel of the second byte
    std::vector<int16_t> buffer(6);
    copy_block(100, 50, 108, 50, buffer);
    auto word = [](int low, int high) { return static_cast<int16_t>(low | high << 8); };
    // Here the width is stored in pixels. Nine pixels take two bytes in each plane, leftmost pixel
    // in the top bit: pixel 100 gives 0x80 in plane 0, pixel 101 gives 0x40 in plane 1, and pixel
    // 108 gives 0x80 in the second byte of all four.
    std::vector<int16_t> expected{
        9, 1, word(0x80, 0x80), word(0x40, 0x80), word(0x00, 0x80), word(0x00, 0x80)};
    EXPECT_EQ(buffer, expected);
}

TEST_F(BlockTest, CopyThenPasteReproducesThePicture) {
    for (ScreenMode mode : {ScreenMode::graphics_320x200, ScreenMode::graphics_640x480}) {
        SCOPED_TRACE(static_cast<int>(mode));
        set_mode(mode);
        for (auto [width, height] : {std::pair{13, 5}, {16, 16}, {1, 7}, {64, 3}}) {
            // Without this, pixels left from the previous size could sit where the checks beside
            // the block expect 0.
            clear_screen();
            paint_pattern(3, 4, width, height);
            std::vector<int16_t> buffer(block_words(width, height));
            copy_block(3, 4, 3 + width - 1, 4 + height - 1, buffer);
            paste_block(100, 90, buffer, PasteAction::copy);
            EXPECT_TRUE(same_picture(3, 4, 100, 90, width, height)) << width << "x" << height;
            EXPECT_EQ(read_pixel(100 + width, 90), 0);  // nothing beyond the block
            EXPECT_EQ(read_pixel(99, 90), 0);
        }
    }
}

TEST_F(BlockTest, PasteActionsCombineWithTheScreen) {
    struct Case {
        ScreenMode mode;
        int screen, block;
        // Indexed by the number of the PasteAction, so the order must follow the enum.
        int results[5];  // OR, AND, inverted copy, copy, XOR
    };
    const Case cases[] = {
        {ScreenMode::graphics_320x200, 0xA5, 0x3C, {0xBD, 0x24, 0xC3, 0x3C, 0x99}},
        {ScreenMode::graphics_640x480, 0x0A, 0x06, {0x0E, 0x02, 0x09, 0x06, 0x0C}},
    };
    for (const Case& c : cases) {
        set_mode(c.mode);
        plot(0, 0, c.block);
        std::vector<int16_t> buffer(block_words(1, 1));
        copy_block(0, 0, 0, 0, buffer);
        for (int action = 0; action < 5; ++action) {
            // Painted again for each action, as the paste before it changed this pixel.
            plot(20, 30, c.screen);
            paste_block(20, 30, buffer, static_cast<PasteAction>(action));
            EXPECT_EQ(read_pixel(20, 30), c.results[action]) << "action " << action;
        }
    }
}

TEST_F(BlockTest, BlocksMustFitTheirBufferAndTheScreen) {
    set_mode(ScreenMode::graphics_640x480);
    // Exactly the words a 16 by 16 planar block needs; the small buffer is one word short, and
    // header_only promises 16 by 16 pixels but holds none.
    std::vector<int16_t> block(66);
    copy_block(0, 0, 15, 15, block);
    std::vector<int16_t> small(65);
    std::vector<int16_t> header_only{16, 16};
    std::vector<int16_t> empty{0, 16};
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"copy past the right edge", [&] { copy_block(625, 0, 640, 15, block); }},
        {"copy above the top", [&] { copy_block(0, -1, 15, 14, block); }},
        {"copy into a small buffer", [&] { copy_block(0, 0, 15, 15, small); }},
        {"paste past the right edge", [&] { paste_block(625, 0, block, PasteAction::copy); }},
        {"paste past the bottom", [&] { paste_block(0, 465, block, PasteAction::copy); }},
        {"paste left of the screen", [&] { paste_block(-1, 0, block, PasteAction::copy); }},
        {"paste of a short buffer", [&] { paste_block(0, 0, header_only, PasteAction::copy); }},
        {"paste of an empty block", [&] { paste_block(0, 0, empty, PasteAction::copy); }},
        {"paste of no header",
         [&] { paste_block(0, 0, std::span<const int16_t>{}, PasteAction::copy); }},
        {"unknown action", [&] { paste_block(0, 0, block, static_cast<PasteAction>(5)); }},
    };
    for (const auto& [what, call] : refused) {
        SCOPED_TRACE(what);
        EXPECT_THROW(call(), ProgramEnd);
        // Compares just the first 21 characters, the length of the message, so what follows it in
        // the report is left open.
        EXPECT_EQ(last_error_report().substr(0, 21), "Illegal function call");
    }
    paste_block(624, 464, block, PasteAction::copy);  // flush with the bottom-right corner
    set_mode(ScreenMode::text_80x25);
    EXPECT_THROW(copy_block(0, 0, 1, 1, block), ProgramEnd);
}

}  // namespace
