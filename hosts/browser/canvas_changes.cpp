#include "hosts/browser/canvas_changes.h"

#include <algorithm>
#include <cstddef>

namespace {

// Changes are looked for in bands of this many rows; each changed band is one rectangle from
// its first to its last changed column, and bands in a row with the same columns are one.
constexpr int band_rows = 8;

// 0xRRGGBB as the canvas's bytes R, G, B, A: on a little-endian machine, 0xAABBGGRR.
uint32_t canvas_colour(uint32_t rgb) {
    return 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
}

}  // namespace

const std::vector<PixelRect>& CanvasChanges::take(const IndexedPicture& picture,
                                                  bool colours_may_differ) {
    rects.clear();
    if (!taken || picture.width != width || picture.height != height) {
        width = picture.width;
        height = picture.height;
        canvas_rgba.resize(picture.pixels.size());
        rects.push_back({0, 0, width, height});
    } else {
        colour_changes.clear();
        if (colours_may_differ) colour_changes.compare(picture.colours, colours);
        for (int top = 0; top < height; top += band_rows) {
            int bottom = std::min(top + band_rows, height);
            int first = 0, last = -1;
            if (!changed_columns(picture, indices, colour_changes, top, bottom, first, last))
                continue;
            PixelRect band{first, top, last + 1 - first, bottom - top};
            PixelRect* above = rects.empty() ? nullptr : &rects.back();
            if (above && above->y + above->height == top && above->x == band.x &&
                above->width == band.width)
                above->height += band.height;
            else
                rects.push_back(band);
        }
    }
    std::array<uint32_t, 256> canvas_colours;
    for (size_t index = 0; index < canvas_colours.size(); ++index)
        canvas_colours[index] = canvas_colour(picture.colours[index]);
    for (const PixelRect& rect : rects) convert(picture, canvas_colours, rect);
    indices = picture.pixels;
    colours = picture.colours;
    taken = true;
    return rects;
}

void CanvasChanges::convert(const IndexedPicture& picture,
                            const std::array<uint32_t, 256>& canvas_colours,
                            const PixelRect& rect) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        size_t row = static_cast<size_t>(y) * width;
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            canvas_rgba[row + x] = canvas_colours[picture.pixels[row + x]];
    }
}
