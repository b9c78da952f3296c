#include "hosts/layer_shell/picture_box.h"

#include "hosts/window/window_size.h"

PixelRect picture_box(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // No whole multiple of 640 can be wider than the output: the output's width as the scale
    // asked for leaves the largest one that fits.
    WindowSize size = fitted_window_size(width, width, height);
    return {(width - size.width) / 2, (height - size.height) / 2, size.width, size.height};
}
