// The page's canvas fed change by change: a canvas that gets only the reported rectangles of
// rgba() must show the screen exactly, in the canvas's bytes, and a frame that changed nothing
// sends nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "drawn_screen.h"
#include "hosts/browser/canvas_changes.h"
#include "platform/reset.h"

namespace {

// The canvas's bytes R, G, B, A of every pixel, as a little-endian word.
std::vector<uint32_t> canvas_of_screen() {
    std::vector<uint32_t> canvas;
    for (uint32_t rgb : screen_colours())
        canvas.push_back(0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16);
    return canvas;
}

TEST(CanvasChanges, TheCanvasGetsWhatChangedInItsBytes) {
    reset_machine();
    set_mode(ScreenMode::graphics_640x480);
    CanvasChanges changes;
    std::vector<uint32_t> canvas;
    auto take = [&] {
        const std::vector<PixelRect>& rects = changes.take();
        canvas.resize(changes.rgba().size());
        int width = changes.picture().width;
        for (const PixelRect& rect : rects)
            for (int y = rect.y; y < rect.y + rect.height; ++y)
                for (int x = rect.x; x < rect.x + rect.width; ++x)
                    canvas[y * width + x] = changes.rgba()[y * width + x];
        return rects;
    };
    EXPECT_EQ(take(), (std::vector<PixelRect>{{0, 0, 640, 480}}));
    EXPECT_TRUE(take().empty());
    // A line down three bands is one rectangle; its band's columns from first to last.
    draw_line(300, 100, 300, 115, 7);
    EXPECT_EQ(take(), (std::vector<PixelRect>{{300, 96, 1, 24}}));
    plot(10, 130, 7), plot(600, 133, 7);
    EXPECT_EQ(take(), (std::vector<PixelRect>{{10, 128, 591, 8}}));
    set_palette(7, 0x3F0000);
    EXPECT_FALSE(take().empty());
    EXPECT_EQ(canvas, canvas_of_screen());
    changes.forget();
    EXPECT_EQ(take(), (std::vector<PixelRect>{{0, 0, 640, 480}}));
    set_mode(ScreenMode::graphics_320x200);
    EXPECT_EQ(take(), (std::vector<PixelRect>{{0, 0, 320, 200}}));
    EXPECT_EQ(canvas, canvas_of_screen());
}

}  // namespace
