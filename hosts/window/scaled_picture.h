// The window's picture kept in a 32-bit pixel buffer the size of the window: the 4:3 picture
// scaled by nearest neighbour and letter-boxed, redrawn only in the rectangles of the picture
// that changed (as ShownPicture finds them), so that a frame which changes a few cells costs a
// few cells, whatever the window's size.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/picture.h"

// Where the 640x480 picture goes in a window of this size: scaled to the window's width or
// height, whichever leaves it whole, and centred (the bars are what is left).
PixelRect letter_box(int window_width, int window_height);

// A buffer of 0xXXRRGGBB pixels, pitch bytes a row.
struct PixelTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

class ScaledPicture {
public:
    // Draws the rectangles `changes` of the picture into target and appends the window
    // rectangles drawn to changed. Everything is drawn, bars included, on the first draw, after
    // forget(), and when the target's size or the picture's size changed.
    void draw(const IndexedPicture& picture, const std::vector<PixelRect>& changes,
              const PixelTarget& target, std::vector<PixelRect>& changed);
    // The gap of unchanged picture pixels between two changed runs of a band (ShownPicture's
    // split_gap) that costs as much to draw, scaled, as a rectangle more costs to send.
    int split_gap() const;
    // The target lost what was drawn (a new buffer): the next draw draws everything.
    void forget() { drawn = false; }

private:
    void place(const IndexedPicture& picture, const PixelTarget& target);
    void draw_all(const IndexedPicture& picture, const PixelTarget& target);
    void draw_source_rect(const IndexedPicture& picture, const PixelTarget& target,
                          const PixelRect& source, std::vector<PixelRect>& changed);

    bool drawn = false;
    int target_width = 0;
    int target_height = 0;
    PixelRect box;
    // For each window column and row of the box, the picture column and row it shows; for
    // each picture column and row, the first window column and row (from the box) showing it
    // or a later one, with one more entry for the end.
    std::vector<int> source_x, source_y, first_x, first_y;
    // The size of the picture last drawn.
    int width = 0;
    int height = 0;
};
