// What the page's canvas must receive of a new picture: the picture kept as the canvas last got
// it, and of the next one the rectangles that differ (changed indices, or indices whose colour
// changed) with their pixels as the canvas's RGBA bytes, so that a frame which moves a few
// blocks uploads a few blocks and a frame which changes nothing uploads nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/changed_columns.h"
#include "platform/picture.h"

class CanvasChanges {
public:
    // Finds what of picture differs from the picture taken last, converts those pixels into
    // rgba() and answers their rectangles, none when nothing differs. The first picture, one
    // of another size and the first after forget() are one rectangle, the whole picture.
    // colours_may_differ false promises the colours are those of the picture taken last.
    const std::vector<PixelRect>& take(const IndexedPicture& picture, bool colours_may_differ);
    // The whole picture taken last, each pixel 0xAABBGGRR (R, G, B, A in memory on a
    // little-endian machine, as the canvas's bytes are).
    const std::vector<uint32_t>& rgba() const { return canvas_rgba; }
    // The canvas lost what it showed: the next picture is taken whole.
    void forget() { taken = false; }

private:
    void convert(const IndexedPicture& picture, const std::array<uint32_t, 256>& canvas_colours,
                 const PixelRect& rect);

    bool taken = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::array<uint32_t, 256> colours{};
    ColourChanges colour_changes;
    std::vector<uint32_t> canvas_rgba;
    std::vector<PixelRect> rects;
};
