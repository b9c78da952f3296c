/*
 * Keeps an RGBA copy of the shown picture current by converting just the rectangles ShownPicture
 * reports as changed; pixels outside them keep what earlier takes wrote.
 */
#include "hosts/browser/canvas_changes.h"

#include <cstddef>

namespace {

// 0xRRGGBB as the canvas's bytes R, G, B, A: on a little-endian machine, 0xAABBGGRR.
uint32_t canvas_colour(uint32_t rgb) {
    // 0x112233 becomes 0xFF332211: red and blue swap places, green stays and alpha is opaque.
    return 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
}

}  // namespace

const std::vector<PixelRect>& CanvasChanges::take() {
    shown.update(never_split);
    const std::vector<PixelRect>& rects = shown.changed();
    if (rects.empty()) return rects;
    const IndexedPicture& picture = shown.picture();
    canvas_rgba.resize(picture.pixels.size());
    // The table is refilled before convert reads it, since the picture's colours can change
    // between takes.
    for (size_t index = 0; index < canvas_colours.size(); ++index)
        canvas_colours[index] = canvas_colour(picture.colours[index]);
    for (const PixelRect& rect : rects) convert(rect);
    return rects;
}

void CanvasChanges::convert(const PixelRect& rect) {
    const IndexedPicture& picture = shown.picture();
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        size_t row = static_cast<size_t>(y) * picture.width;
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            canvas_rgba[row + x] = canvas_colours[picture.pixels[row + x]];
    }
}
