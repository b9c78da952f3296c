#include "hosts/window/window_size.h"

#include <algorithm>

#include "platform/picture.h"

namespace {

// What a window needs beside its picture on either axis: a title bar and borders (larger on a
// HiDPI desktop), and a margin so that it opens clear of the screen's edges.
constexpr int decoration_room = 64;

}  // namespace

int comfortable_scale(int screen_width, int screen_height) {
    int across = (screen_width - decoration_room) / four_three_width;
    int down = (screen_height - decoration_room) / four_three_height;
    return std::max(1, std::min(across, down));
}

WindowSize fitted_window_size(int scale, int screen_width, int screen_height) {
    if (screen_width <= 0 || screen_height <= 0)
        return {four_three_width * scale, four_three_height * scale};
    int fitting =
        std::min({scale, screen_width / four_three_width, screen_height / four_three_height});
    if (fitting >= 1) return {four_three_width * fitting, four_three_height * fitting};
    // A screen smaller than the picture: the widest multiple of 4 by 3 it holds, so the height
    // is whole.
    int quarters = std::min(screen_width / 4, screen_height / 3);
    return {quarters * 4, quarters * 3};
}
