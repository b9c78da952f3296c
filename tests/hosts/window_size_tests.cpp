// The size a window opens at for a scale on a screen of a given usable size, and the scale it
// takes when none is asked for.
#include <gtest/gtest.h>

#include "hosts/window/window_size.h"

namespace {

TEST(WindowSize, TheScaleWithinTheScreenKeepingFourByThree) {
    struct Case {
        int scale, screen_width, screen_height;
        WindowSize window;
    };
    const Case cases[] = {
        {1, 1280, 800, {640, 480}},     // the default
        {2, 1280, 960, {1280, 960}},    // just fits
        {16, 1920, 1080, {1280, 960}},  // the height allows 2
        {16, 1400, 2000, {1280, 960}},  // the width allows 2
        {3, 3840, 2160, {1920, 1440}},  // fits as asked, not the largest scale
        {16, 639, 480, {636, 477}},     // no whole scale: the largest 4:3 inside
        {1, 800, 400, {532, 399}},      // the same for the default
        {4, 0, 0, {2560, 1920}},        // no screen size known
    };
    for (const Case& c : cases) {
        WindowSize size = fitted_window_size(c.scale, c.screen_width, c.screen_height);
        EXPECT_EQ(size, c.window) << "scale " << c.scale << " on " << c.screen_width << "x"
                                  << c.screen_height << " gave " << size.width << "x"
                                  << size.height;
    }
}

// 64 pixels on either axis stay free for the window's title bar and borders.
TEST(WindowSize, TheComfortableScaleLeavesRoomAroundTheWindow) {
    struct Case {
        int screen_width, screen_height, scale;
    };
    const Case cases[] = {
        {1920, 1080, 2}, {1920, 1053, 2},  // a full HD screen, and one with a panel
        {1344, 1024, 2}, {1343, 1024, 1},  // the width leaves just enough room, then not
        {1344, 1023, 1}, {1280, 1024, 1},  // the height too
        {3840, 2160, 4}, {7680, 4320, 8},  // 4K: the height rules
        {640, 480, 1},   {320, 240, 1},    // no room for more: 1, fitted afterwards
        {0, 0, 1},                         // no screen size known
    };
    for (const Case& c : cases)
        EXPECT_EQ(comfortable_scale(c.screen_width, c.screen_height), c.scale)
            << c.screen_width << "x" << c.screen_height;
}

}  // namespace
