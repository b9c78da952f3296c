// The window's scaled picture drawn change by change: what reaches the screen (only the
// rectangles reported) must equal the whole picture drawn afresh, after every change.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hosts/window/scaled_picture.h"

namespace {

struct Buffer {
    int width, height;
    std::vector<uint32_t> pixels;
    Buffer(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xDEAD00) {}
    PixelTarget target() { return {pixels.data(), width * 4, width, height}; }
};

IndexedPicture test_picture(int width, int height, uint32_t seed) {
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colour_count = 16;
    std::mt19937 random(seed);
    for (int i = 0; i < width * height; ++i)
        picture.pixels.push_back(static_cast<uint8_t>((i / width / 16 + i % width / 16) % 16));
    for (int index = 0; index < 256; ++index) picture.colours[index] = random() & 0xFFFFFF;
    return picture;
}

// One step of a sequence: what changes in the picture, and the window's size after it.
struct Step {
    std::string what;
    void (*change)(IndexedPicture&, std::mt19937&);
    int window_width, window_height;
};

void nothing(IndexedPicture&, std::mt19937&) {}
void one_pixel(IndexedPicture& p, std::mt19937& r) { p.pixels[r() % p.pixels.size()] ^= 1; }
void scattered_pixels(IndexedPicture& p, std::mt19937& r) {
    for (int i = 0; i < 40; ++i) p.pixels[r() % p.pixels.size()] = r() % 16;
}
void a_cell(IndexedPicture& p, std::mt19937& r) {
    int left = static_cast<int>(r() % (p.width - 16)),
        top = static_cast<int>(r() % (p.height - 16));
    for (int y = top; y < top + 16; ++y)
        for (int x = left; x < left + 16; ++x) p.pixels[y * p.width + x] = (x + y) % 16;
}
void edges(IndexedPicture& p, std::mt19937&) {
    p.pixels[0] = 15;
    p.pixels[p.width - 1] = 14;
    p.pixels[(p.height - 1) * p.width] = 13;
    p.pixels.back() = 12;
}
void one_colour(IndexedPicture& p, std::mt19937& r) { p.colours[r() % 16] = r() & 0xFFFFFF; }
void every_colour(IndexedPicture& p, std::mt19937& r) {
    for (int i = 0; i < 16; ++i) p.colours[i] = r() & 0xFFFFFF;
}

// Draws the sequence on one ScaledPicture, copying only the reported rectangles to a
// "screen"; after every step the screen must equal a fresh draw of the picture.
void expect_screen_follows(int width, int height, const std::vector<Step>& steps) {
    std::mt19937 random(7);
    IndexedPicture picture = test_picture(width, height, 3);
    ScaledPicture scaled;
    Buffer drawn(steps[0].window_width, steps[0].window_height);
    Buffer screen = drawn;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what + " at " + std::to_string(step.window_width) + "x" +
                     std::to_string(step.window_height));
        step.change(picture, random);
        bool resized = step.window_width != drawn.width || step.window_height != drawn.height;
        if (resized) {
            drawn = Buffer(step.window_width, step.window_height);
            screen = drawn;
            scaled.forget();
        }
        std::vector<PixelRect> changed;
        scaled.draw(picture, step.change == one_colour || step.change == every_colour,
                    drawn.target(), changed);
        for (const PixelRect& rect : changed) {
            ASSERT_GE(rect.x, 0);
            ASSERT_GE(rect.y, 0);
            ASSERT_LE(rect.x + rect.width, drawn.width);
            ASSERT_LE(rect.y + rect.height, drawn.height);
            for (int y = rect.y; y < rect.y + rect.height; ++y)
                for (int x = rect.x; x < rect.x + rect.width; ++x)
                    screen.pixels[y * screen.width + x] = drawn.pixels[y * drawn.width + x];
        }
        if (step.change == nothing && &step != &steps[0]) {
            EXPECT_TRUE(changed.empty());
        }
        ScaledPicture fresh;
        Buffer expected(step.window_width, step.window_height);
        std::vector<PixelRect> all;
        fresh.draw(picture, true, expected.target(), all);
        int wrong = 0;
        for (size_t i = 0; i < expected.pixels.size(); ++i)
            wrong += screen.pixels[i] != expected.pixels[i];
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ScaledPicture, TheScreenFollowsEveryPartialChangeInEverySizeAndMode) {
    struct Case {
        int width, height;  // the picture: 640x480, 320x200, the text mode's 640x400
        int window_width, window_height;
    };
    const Case cases[] = {
        {640, 480, 640, 480},  {640, 480, 1200, 600}, {320, 200, 640, 480},   {320, 200, 1001, 997},
        {640, 400, 1366, 768}, {640, 480, 300, 200},  {640, 480, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " picture");
        int w = c.window_width, h = c.window_height;
        expect_screen_follows(c.width, c.height,
                              {{"first draw", nothing, w, h},
                               {"no change", nothing, w, h},
                               {"one pixel", one_pixel, w, h},
                               {"scattered pixels", scattered_pixels, w, h},
                               {"a cell", a_cell, w, h},
                               {"the corners", edges, w, h},
                               {"one colour", one_colour, w, h},
                               {"every colour", every_colour, w, h},
                               {"resized", a_cell, w + 37, h / 2 + 11},
                               {"after the resize", scattered_pixels, w + 37, h / 2 + 11},
                               {"a colour after the resize", one_colour, w + 37, h / 2 + 11},
                               {"back", one_pixel, w, h}});
    }
}

// A palette write that leaves every colour as it was, and an unchanged frame, send nothing;
// one changed pixel sends a small rectangle, not the window; changes far apart in a row send
// a rectangle each.
TEST(ScaledPicture, OnlyWhatChangedIsSent) {
    IndexedPicture picture = test_picture(640, 480, 5);
    Buffer buffer(1920, 1080);
    ScaledPicture scaled;
    std::vector<PixelRect> changed;
    scaled.draw(picture, true, buffer.target(), changed);
    ASSERT_EQ(changed, (std::vector<PixelRect>{{0, 0, 1920, 1080}}));
    changed.clear();
    scaled.draw(picture, true, buffer.target(), changed);
    EXPECT_TRUE(changed.empty());
    picture.pixels[100 * 640 + 100] ^= 1;
    scaled.draw(picture, false, buffer.target(), changed);
    ASSERT_EQ(changed.size(), 1u);
    // 2.25 window pixels a picture pixel; a band is 8 picture rows.
    EXPECT_LE(changed[0].width, 3);
    EXPECT_LE(changed[0].height, 19);
    // A pixel at each end of a row, and the same in the band below: two rectangles, each one
    // pixel wide and two bands high, not the row between them.
    changed.clear();
    for (int y : {200, 208}) {
        picture.pixels[y * 640] ^= 1;
        picture.pixels[y * 640 + 639] ^= 1;
    }
    scaled.draw(picture, false, buffer.target(), changed);
    ASSERT_EQ(changed.size(), 2u);
    for (const PixelRect& rect : changed) {
        EXPECT_LE(rect.width, 3);
        EXPECT_LE(rect.height, 37);
    }
}

TEST(ScaledPicture, TheLetterBoxIsCentredAndKeepsFourByThree) {
    struct Case {
        int width, height;
        PixelRect box;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1200, 600, {200, 0, 800, 600}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {3840, 2160, {480, 0, 2880, 2160}},
        {800, 1000, {0, 200, 800, 600}},
        {1281, 960, {0, 0, 1280, 960}},
        {0, 480, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(letter_box(c.width, c.height), c.box) << c.width << "x" << c.height;
}

}  // namespace
