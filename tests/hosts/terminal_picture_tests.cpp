// The terminal host's scaled picture after a change: each frame pixel must hold the screen pixel
// nearest it, in the parts just scaled and in those kept from before.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_picture.h"
#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

// The first pixel of the width x height picture that is not the screen pixel under its centre,
// as "x,y", or "" when none.
std::string first_wrong_pixel(const PictureSource& source, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int screen_x = nearest_source(x, width, machine.width);
            int screen_y = nearest_source(y, height, machine.height);
            size_t at = static_cast<size_t>(y / source.scale) * source.width + x / source.scale;
            if (source.indices[at] !=
                machine.pixels[static_cast<size_t>(screen_y) * machine.width + screen_x])
                return std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

// Frames two and three times the screen and not a multiple of it, in cells whose width the
// multiple does not divide, so that parts start inside a screen pixel; the changes reach one
// pixel, a short run and a row's ends.
TEST(TerminalPicture, ScaledPartsHoldTheNearestScreenPixels) {
    struct Size {
        int width, height, cell_width;
    } sizes[] = {{1280, 960, 5}, {1920, 1440, 10}, {1000, 750, 7}, {640, 480, 3}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " wide, cells " +
                     std::to_string(size.cell_width));
        reset_machine();
        set_mode(ScreenMode::graphics_640x480);
        for (int y = 0; y < machine.height; ++y)
            for (int x = 0; x < machine.width; ++x)
                machine.pixels[y * machine.width + x] = static_cast<uint8_t>((x * 7 + y * 3) & 15);
        TerminalPicture picture;
        ChangeCursor seen;
        std::vector<PixelRect> changed;
        picture.update(size.width, size.height, size.cell_width, 20, seen, changed);
        end_look(seen);
        EXPECT_EQ(first_wrong_pixel(picture.source(), size.width, size.height), "");
        auto set_pixel = [](int x, int y, uint8_t index) {
            machine.pixels[y * machine.width + x] = index;
            mark_rows(y, y + 1);
        };
        set_pixel(101, 33, 9);
        for (int x = 203; x < 214; ++x) set_pixel(x, 200, static_cast<uint8_t>(x & 15));
        set_pixel(0, 479, 12);
        set_pixel(639, 479, 13);
        picture.update(size.width, size.height, size.cell_width, 20, seen, changed);
        end_look(seen);
        EXPECT_FALSE(changed.empty());
        EXPECT_EQ(first_wrong_pixel(picture.source(), size.width, size.height), "");
    }
}

}  // namespace
