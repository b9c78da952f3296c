// The page's canvas fed change by change: a canvas that gets only the reported rectangles of
// rgba() must show every picture exactly, and a picture that changed nothing sends nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hosts/browser/canvas_changes.h"

namespace {

IndexedPicture test_picture(int width, int height) {
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colour_count = 16;
    for (int i = 0; i < width * height; ++i)
        picture.pixels.push_back(static_cast<uint8_t>((i / width / 16 + i % width / 16) % 16));
    for (uint32_t index = 0; index < 256; ++index) picture.colours[index] = index * 0x010305u;
    return picture;
}

// The canvas's bytes R, G, B, A of every pixel, as a little-endian word.
std::vector<uint32_t> canvas_of(const IndexedPicture& picture) {
    std::vector<uint32_t> canvas;
    for (uint8_t index : picture.pixels) {
        uint32_t rgb = picture.colours[index];
        canvas.push_back(0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16);
    }
    return canvas;
}

struct Step {
    std::string what;
    void (*change)(IndexedPicture&, std::mt19937&);
    bool palette_written;
};

void nothing(IndexedPicture&, std::mt19937&) {}
void one_pixel(IndexedPicture& p, std::mt19937& r) { p.pixels[r() % p.pixels.size()] ^= 1; }
void a_block_moved(IndexedPicture& p, std::mt19937& r) {
    int left = static_cast<int>(r() % (p.width - 17)),
        top = static_cast<int>(r() % (p.height - 16));
    for (int y = top; y < top + 16; ++y)
        for (int x = left; x < left + 17; ++x) p.pixels[y * p.width + x] = x == left ? 0 : 9;
}
void the_corners(IndexedPicture& p, std::mt19937&) {
    p.pixels.front() = 15;
    p.pixels[p.width - 1] = 14;
    p.pixels[(p.height - 1) * p.width] = 13;
    p.pixels.back() = 12;
}
void one_colour(IndexedPicture& p, std::mt19937& r) { p.colours[r() % 16] = r() & 0xFFFFFF; }
void a_colour_and_a_block(IndexedPicture& p, std::mt19937& r) {
    one_colour(p, r);
    a_block_moved(p, r);
}
void other_size(IndexedPicture& p, std::mt19937&) {
    int colours_kept = p.colour_count;
    auto colours = p.colours;
    p = test_picture(p.width == 640 ? 320 : 640, p.height == 480 ? 200 : 480);
    p.colour_count = colours_kept;
    p.colours = colours;
}

TEST(CanvasChanges, TheCanvasFollowsEveryChangeExactly) {
    const std::vector<Step> steps = {
        {"first picture", nothing, true},
        {"one pixel", one_pixel, false},
        {"a block moved", a_block_moved, false},
        {"the corners", the_corners, false},
        {"one colour", one_colour, true},
        {"a colour and a block", a_colour_and_a_block, true},
        {"another size", other_size, false},
        {"a block there", a_block_moved, false},
        {"back", other_size, false},
        {"a colour there", one_colour, true},
    };
    for (int height : {480, 400, 200}) {
        int width = height == 200 ? 320 : 640;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        std::mt19937 random(7);
        IndexedPicture picture = test_picture(width, height);
        CanvasChanges changes;
        std::vector<uint32_t> canvas;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.change(picture, random);
            const std::vector<PixelRect>& rects = changes.take(picture, step.palette_written);
            if (canvas.size() != picture.pixels.size()) canvas.assign(picture.pixels.size(), 0);
            for (const PixelRect& rect : rects) {
                ASSERT_GE(rect.x, 0);
                ASSERT_GE(rect.y, 0);
                ASSERT_LE(rect.x + rect.width, picture.width);
                ASSERT_LE(rect.y + rect.height, picture.height);
                for (int y = rect.y; y < rect.y + rect.height; ++y)
                    for (int x = rect.x; x < rect.x + rect.width; ++x)
                        canvas[y * picture.width + x] = changes.rgba()[y * picture.width + x];
            }
            EXPECT_EQ(canvas, canvas_of(picture));
        }
    }
}

// An unchanged picture and a palette written with the colours it had send nothing; a block
// that moved sends its band, not the picture.
TEST(CanvasChanges, OnlyWhatChangedIsSent) {
    IndexedPicture picture = test_picture(640, 480);
    CanvasChanges changes;
    EXPECT_EQ(changes.take(picture, true), (std::vector<PixelRect>{{0, 0, 640, 480}}));
    EXPECT_TRUE(changes.take(picture, false).empty());
    EXPECT_TRUE(changes.take(picture, true).empty());
    for (int y = 100; y < 116; ++y) picture.pixels[y * 640 + 300] = 7;
    EXPECT_EQ(changes.take(picture, false), (std::vector<PixelRect>{{300, 96, 1, 24}}));
    picture.colours[3] = 0x123456;
    std::vector<PixelRect> recoloured = changes.take(picture, true);
    ASSERT_FALSE(recoloured.empty());
    changes.forget();
    EXPECT_EQ(changes.take(picture, false), (std::vector<PixelRect>{{0, 0, 640, 480}}));
}

}  // namespace
