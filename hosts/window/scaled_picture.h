// The window's picture kept in a 32-bit pixel buffer the size of the window: the 4:3 picture
// scaled by nearest neighbour and letter-boxed, redrawn only where the new picture differs from
// the one drawn last (changed indices, or indices whose colour changed), so that a frame which
// changes a few cells costs a few cells, whatever the window's size.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/changed_columns.h"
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
    // Draws what changed since the last draw into target and appends the window rectangles
    // drawn to changed (none when nothing changed). Everything is drawn, bars included, on the
    // first draw, after forget(), and when the target's size or the picture's size changed.
    // colours_may_differ false promises the colours are those of the last draw.
    void draw(const IndexedPicture& picture, bool colours_may_differ, const PixelTarget& target,
              std::vector<PixelRect>& changed);
    // The target lost what was drawn (a new buffer): the next draw draws everything.
    void forget() { drawn = false; }

private:
    void place(const IndexedPicture& picture, const PixelTarget& target);
    void draw_all(const IndexedPicture& picture, const PixelTarget& target);
    void draw_source_rect(const IndexedPicture& picture, const PixelTarget& target,
                          const PixelRect& source, std::vector<PixelRect>& changed);
    void find_changed_runs(const IndexedPicture& picture, int top, int bottom);

    bool drawn = false;
    int target_width = 0;
    int target_height = 0;
    PixelRect box;
    // For each window column and row of the box, the picture column and row it shows; for
    // each picture column and row, the first window column and row (from the box) showing it
    // or a later one, with one more entry for the end.
    std::vector<int> source_x, source_y, first_x, first_y;
    // The picture last drawn: its size, indices and colours.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::array<uint32_t, 256> colours{};
    ColourChanges colour_changes;
    // Working space of a draw: the columns of a band that changed, its runs of them, and the
    // rectangles (picture rows and columns) the bands above have begun.
    std::vector<bool> column_changed;
    std::vector<PixelRect> runs, open_rects, extended_rects;
};
