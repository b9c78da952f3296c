// The screen's picture as a host showed it last, for the hosts that send only what changed (the
// window, the page's canvas): brought up to the screen by taking only the rows the record of
// changes (platform/changes.h) marks since the last update, and the rectangles of it that now
// look different (an index changed, or an index whose colour changed). A frame that changes
// nothing costs a look at the record; one that moves a few blocks, the compare of their bands.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/changes.h"
#include "platform/picture.h"

// Changed columns of a band are one rectangle, whatever lies between them.
inline constexpr int never_split = std::numeric_limits<int>::max();

// What a rectangle of changes spans: the changed columns of a band of 8 rows (few rectangles,
// for a consumer that pays for each), or those of one row (few pixels, for one that pays for
// each pixel it draws and sends), in both merged with the same columns below.
enum class ChangeRuns { per_band, per_row };

class ShownPicture {
public:
    // Brings the picture up to the screen and finds where it looks different from before: in
    // each band of 8 rows (or each row) the runs of changed columns, a run of the same columns
    // in the bands (rows) under one another one rectangle. Runs whose gap of unchanged pixels
    // (its columns times the band's rows) is under split_gap are joined. On the first update,
    // after forget() and after a mode switch the whole screen is taken and is the one rectangle.
    void update(int split_gap, ChangeRuns per = ChangeRuns::per_band);
    const IndexedPicture& picture() const { return shown; }
    // The rectangles the last update found, none when nothing looks different.
    const std::vector<PixelRect>& changed() const { return rects; }
    // The next update takes everything.
    void forget() { kept = false; }

private:
    void take_whole();
    void take_colours();
    void take_band(int top, int bottom, int split_gap, ChangeRuns per);
    bool compare_row(int y, bool marked);
    void take_row_runs(int y, int split_gap);
    void find_runs(int rows, int split_gap);
    void add_runs(int top, int bottom, int64_t allowed_waste);
    const uint8_t* screen_row(int y);

    bool kept = false;
    ChangeCursor seen;
    IndexedPicture shown;
    // Which indices show another colour than they did before this update.
    std::array<bool, 256> recoloured{};
    bool any_recoloured = false;
    // The text row last drawn for a compare, 0 for none.
    int text_row = 0;
    std::vector<uint8_t> text_pixels;
    // Working space: the columns of a band that changed, its runs of them, and the rectangles
    // the bands above have begun.
    std::vector<bool> column_changed;
    std::vector<PixelRect> runs, open_rects, extended_rects, rects;
    std::vector<bool> open_taken;  // which open rectangles a run of this band extended
};
