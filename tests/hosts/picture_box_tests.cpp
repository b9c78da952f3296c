// Where the layer-shell host puts the 4:3 picture on an output: the largest whole multiple of
// 640x480, centred, so every program pixel is a square of whole output pixels.
#include <gtest/gtest.h>

#include "hosts/layer_shell/picture_box.h"

namespace {

TEST(PictureBox, TheLargestWholeMultipleCentred) {
    struct Case {
        int width, height;
        PixelRect box;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        // The height limits the multiple on a wide output, the width on a tall one.
        {1920, 1080, {320, 60, 1280, 960}},
        {3840, 2160, {640, 120, 2560, 1920}},
        {1400, 2000, {60, 520, 1280, 960}},
        {1919, 1439, {319, 239, 1280, 960}},
        // Below 640x480: the largest 4:3 size, in steps of 4 by 3 so both sides are whole.
        {600, 480, {0, 15, 600, 450}},
        {321, 200, {28, 1, 264, 198}},
        {0, 480, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture_box(c.width, c.height), c.box) << c.width << "x" << c.height;
}

}  // namespace
