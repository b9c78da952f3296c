// What the page's canvas must receive of the screen: the rectangles of it that changed since the
// canvas last got it (as ShownPicture finds them, each band's changes one rectangle from its
// first to its last changed column) with their pixels as the canvas's RGBA bytes, so that a
// frame which moves a few blocks uploads a few blocks and a frame which changes nothing uploads
// nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/shown_picture.h"
#include "platform/picture.h"

class CanvasChanges {
public:
    // Takes what of the screen changed since the last take, converts those pixels into rgba()
    // and answers their rectangles, none when nothing changed. The first take, one after a
    // mode switch and the first after forget() are one rectangle, the whole picture.
    const std::vector<PixelRect>& take();
    const IndexedPicture& picture() const { return shown.picture(); }
    // The whole picture taken last, each pixel 0xAABBGGRR (R, G, B, A in memory on a
    // little-endian machine, as the canvas's bytes are).
    const std::vector<uint32_t>& rgba() const { return canvas_rgba; }
    // The canvas lost what it showed: the next take is the whole picture.
    void forget() { shown.forget(); }

private:
    void convert(const PixelRect& rect);

    ShownPicture shown;
    std::vector<uint32_t> canvas_rgba;
    std::array<uint32_t, 256> canvas_colours{};
};
