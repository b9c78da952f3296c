// The window's scaled picture drawn change by change, as ShownPicture finds the changes: what
// reaches the screen (only the rectangles reported) must equal the whole picture drawn afresh,
// after every change.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "drawn_screen.h"
#include "hosts/shown_picture.h"
#include "hosts/window/scaled_picture.h"
#include "platform/reset.h"

namespace {

struct Buffer {
    int width, height;
    std::vector<uint32_t> pixels;
    Buffer(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xDEAD00) {}
    PixelTarget target() { return {pixels.data(), width * 4, width, height}; }
};

// One step of a sequence: what is drawn on the screen, and the window's size after it.
struct Step {
    std::string what;
    void (*change)(std::mt19937&);
    int window_width, window_height;
};

int random_x(std::mt19937& r) { return static_cast<int>(r() % 640); }
int random_y(std::mt19937& r) { return static_cast<int>(r() % 480); }

void nothing(std::mt19937&) {}
void one_pixel(std::mt19937& r) { draw_mark(random_x(r), random_y(r), 1 + r() % 15); }
void scattered_pixels(std::mt19937& r) {
    for (int i = 0; i < 40; ++i) draw_mark(random_x(r), random_y(r), r() % 16);
}
void a_cell(std::mt19937& r) {
    int left = random_x(r) % 300, top = random_y(r) % 180;
    for (int y = top; y < top + 16; y += 8)
        for (int x = left; x < left + 16; x += 4) draw_mark(x, y, (x + y) % 16);
}
void edges(std::mt19937&) {
    int right = picture_width() - 1, bottom = picture_height() - 1;
    draw_mark(0, 0, 15), draw_mark(right, 0, 14), draw_mark(0, bottom, 13);
    draw_mark(right, bottom, 12);
}
int random_colour(std::mt19937& r) { return static_cast<int>(r() & 0x3F3F3F); }
void one_colour(std::mt19937& r) { set_palette(static_cast<int>(r() % 16), random_colour(r)); }
void every_colour(std::mt19937& r) {
    for (int i = 0; i < 16; ++i) set_palette(i, random_colour(r));
}

// Draws the sequence through one ShownPicture and ScaledPicture, copying only the reported
// rectangles to a "screen"; after every step the screen must equal a fresh draw of the picture.
void expect_screen_follows(ScreenMode mode, const std::vector<Step>& steps) {
    std::mt19937 random(7);
    reset_machine();
    set_mode(mode);
    for (int y = 0; y < 200; y += 16)
        for (int x = 0; x < 320; x += 16) draw_mark(x, y, (x + y) / 16 % 16);
    ShownPicture shown;
    ScaledPicture scaled;
    Buffer drawn(steps[0].window_width, steps[0].window_height);
    Buffer screen = drawn;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what + " at " + std::to_string(step.window_width) + "x" +
                     std::to_string(step.window_height));
        step.change(random);
        bool resized = step.window_width != drawn.width || step.window_height != drawn.height;
        if (resized) {
            drawn = Buffer(step.window_width, step.window_height);
            screen = drawn;
            scaled.forget();
        }
        std::vector<PixelRect> changed;
        shown.update(scaled.split_gap());
        scaled.draw(shown.picture(), shown.changed(), drawn.target(), changed);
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
        IndexedPicture picture;
        take_screen_picture(picture);
        ScaledPicture fresh;
        Buffer expected(step.window_width, step.window_height);
        std::vector<PixelRect> all;
        fresh.draw(picture, {}, expected.target(), all);
        int wrong = 0;
        for (size_t i = 0; i < expected.pixels.size(); ++i)
            wrong += screen.pixels[i] != expected.pixels[i];
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ScaledPicture, TheScreenFollowsEveryPartialChangeInEverySizeAndMode) {
    struct Case {
        ScreenMode mode;  // the picture: 640x480, 320x200, the text mode's 640x400
        int window_width, window_height;
    };
    const Case cases[] = {
        {ScreenMode::graphics_640x480, 640, 480},   {ScreenMode::graphics_640x480, 1200, 600},
        {ScreenMode::graphics_320x200, 640, 480},   {ScreenMode::graphics_320x200, 1001, 997},
        {ScreenMode::text_80x25, 1366, 768},        {ScreenMode::graphics_640x480, 300, 200},
        {ScreenMode::graphics_640x480, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)));
        int w = c.window_width, h = c.window_height;
        expect_screen_follows(c.mode,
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
    reset_machine();
    set_mode(ScreenMode::graphics_640x480);
    Buffer buffer(1920, 1080);
    ShownPicture shown;
    ScaledPicture scaled;
    std::vector<PixelRect> changed;
    auto draw = [&] {
        changed.clear();
        shown.update(scaled.split_gap());
        scaled.draw(shown.picture(), shown.changed(), buffer.target(), changed);
    };
    draw();
    ASSERT_EQ(changed, (std::vector<PixelRect>{{0, 0, 1920, 1080}}));
    set_palette(3, 0x2A2A);  // the colour it has
    draw();
    EXPECT_TRUE(changed.empty());
    plot(100, 100, 1);
    draw();
    ASSERT_EQ(changed.size(), 1u);
    // 2.25 window pixels a picture pixel; a band is 8 picture rows.
    EXPECT_LE(changed[0].width, 3);
    EXPECT_LE(changed[0].height, 19);
    // A pixel at each end of a row, and the same in the band below: two rectangles, each one
    // pixel wide and two bands high, not the row between them.
    for (int y : {200, 208}) plot(0, y, 1), plot(639, y, 1);
    draw();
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
