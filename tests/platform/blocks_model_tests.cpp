// Block copies and pastes of every width class (whole and partial steps, whole and partial
// groups of eight pixels), at the screen's left and right edges, against a model that handles
// one pixel at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

class BlockModelTest : public ::testing::Test {
protected:
    void SetUp() override { reset_machine(); }
};

struct Shape {
    int width, height;
};

// Widths around the steps of 16, 8, 4, 2 and 1 bytes and the groups of 8 pixels; columns of
// whole and partial groups of 8 rows; rows long enough for the library's copy, one and several.
const Shape shapes[] = {{1, 3},  {1, 8},  {1, 19}, {2, 2},  {3, 1},  {7, 2},  {8, 1},  {9, 3},
                        {15, 1}, {16, 2}, {17, 2}, {31, 1}, {33, 2}, {63, 1}, {64, 2}, {65, 1}};

// Every pixel differs from its neighbours, and the rows differ, in every colour bit.
int pattern(int x, int y, int seed) { return (x * 37 + y * 11 + seed * 101) & 0xFF; }

void paint(int left, int top, int width, int height, int seed) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) plot(left + x, top + y, pattern(left + x, top + y, seed));
}

// The buffer a block copy must give, built one pixel at a time from the screen.
std::vector<int16_t> model_copy(int left, int top, int width, int height) {
    const bool planar = machine.mode == ScreenMode::graphics_640x480;
    const int plane_bytes = (width + 7) / 8;
    const int row_bytes = planar ? 4 * plane_bytes : width;
    std::vector<uint8_t> bytes(static_cast<size_t>(row_bytes) * height + 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int colour = read_pixel(left + x, top + y);
            uint8_t* row = &bytes[static_cast<size_t>(y) * row_bytes];
            if (!planar) row[x] = static_cast<uint8_t>(colour);
            for (int plane = 0; planar && plane < 4; ++plane)
                if (colour >> plane & 1) row[plane * plane_bytes + x / 8] |= 0x80 >> (x % 8);
        }
    std::vector<int16_t> words{static_cast<int16_t>(planar ? width : width * 8),
                               static_cast<int16_t>(height)};
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    return words;
}

int model_paste(PasteAction action, int screen, int block) {
    switch (action) {
        case PasteAction::bitwise_or:
            return screen | block;
        case PasteAction::bitwise_and:
            return screen & block;
        case PasteAction::inverted_copy:
            return ~block & machine.colour_mask;
        case PasteAction::copy:
            return block;
        case PasteAction::bitwise_xor:
            return screen ^ block;
    }
    return -1;
}

// The rows a paste may touch, with one more above and below.
std::vector<int> rows(int top, int count) {
    std::vector<int> colours;
    for (int y = top; y < top + count; ++y)
        for (int x = 0; x < machine.width; ++x) colours.push_back(read_pixel(x, y));
    return colours;
}

TEST_F(BlockModelTest, CopiesAndPastesMatchThePixelModel) {
    for (ScreenMode mode : {ScreenMode::graphics_320x200, ScreenMode::graphics_640x480}) {
        set_mode(mode);
        for (Shape shape : shapes)
            for (int left : {0, machine.width - shape.width}) {
                SCOPED_TRACE(testing::Message() << machine.width << " wide, " << shape.width << "x"
                                                << shape.height << " at " << left);
                paint(left, 0, shape.width, shape.height, 1);
                std::vector<int16_t> block(block_words(shape.width, shape.height), 0x5A5A);
                copy_block(left, 0, left + shape.width - 1, shape.height - 1, block);
                EXPECT_EQ(block, model_copy(left, 0, shape.width, shape.height));
                for (int action = 0; action < 5; ++action) {
                    SCOPED_TRACE(testing::Message() << "action " << action);
                    const int top =
                        shape.height + 1;  // below the copied rows, which the model reads
                    paint(0, top, machine.width, shape.height + 2, action + 2);
                    std::vector<int> expected = rows(top, shape.height + 2);
                    for (int y = 0; y < shape.height; ++y)
                        for (int x = 0; x < shape.width; ++x) {
                            int& pixel = expected[(1 + y) * machine.width + left + x];
                            pixel = model_paste(static_cast<PasteAction>(action), pixel,
                                                read_pixel(left + x, y));
                        }
                    paste_block(left, top + 1, block, static_cast<PasteAction>(action));
                    EXPECT_EQ(rows(top, shape.height + 2), expected);
                }
            }
    }
}

}  // namespace
