// The image a GIF frame holds: the rectangle of the picture whose colours changed since the
// canvas a viewer holds, the pixels in it that keep the canvas's colour marked by one index that
// no changed pixel uses (runs of it compress far better than the unchanged pixels themselves).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "capture/gif_file.h"
#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/picture.h"

// A picture's pixels and colours where they are kept: in an IndexedPicture or in the machine.
struct PictureView {
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;  // row-major colour indices
    int colour_count = 0;
    const uint32_t* colours = nullptr;  // 0xRRGGBB of each index
};

PictureView view_of(const IndexedPicture& picture);
bool same_size(const PictureView& a, const PictureView& b);
bool same_colours(const PictureView& a, const PictureView& b);

// With a transparent index the image is kept as its changed pixels alone, as put_lzw_changes
// takes them; without one as all its pixels.
struct FrameImage {
    PixelRect rect;
    int transparent =
        no_transparent_index;       // the index of the pixels that keep the canvas's colour
    std::vector<uint8_t> pixels;    // without a transparent index: the rectangle's, row-major
    std::vector<uint32_t> changed;  // with one: each changed pixel's place << 8 | its index
};

// The rows [first, end) of a picture whose indices differ from another's, and in them the columns
// [left, right) (all of them unless narrowed): outside them the two hold the same bytes, though
// inside them the colours may still agree.
struct ChangedBytes {
    int first = 0;
    int end = 0;
    int left = 0;
    int right = max_width;
};

// The indices each row of a picture holds, found when first asked for and kept until the row
// changes: a comparison under a changed table passes over the rows that hold no recoloured index
// and kept their bytes, most rows of a palette effect's frame.
class RowIndices {
public:
    using Set = std::array<uint64_t, 4>;  // bit i: index i
    // The picture now has `height` rows, those of `rows` changed.
    void forget(ChangedBytes rows, int height);
    const Set& of(const PictureView& picture, int y);

private:
    std::vector<Set> sets_;
    std::vector<uint8_t> known_;
};

// What take_changes may know beside the two pictures: the indices each row of `before` holds,
// and the cursor in the record of changes since which the rows of `after` that it does not hold
// as changed hold the same bytes as those of `before` (then only the changed rows are compared).
struct KnownChanges {
    RowIndices* before_indices = nullptr;
    const ChangeCursor* unchanged_since = nullptr;
};

// The image that draws `after` over the canvas `before`, of the same size; its rectangle is
// empty when every pixel keeps its colour, all of the picture when `whole`. Returns the rows
// whose indices differ and the columns in them that may.
ChangedBytes take_changes(const PictureView& before, const PictureView& after, FrameImage& image,
                          bool whole = false, KnownChanges known = {});
// All of the picture, without a transparent index.
void take_whole(const PictureView& picture, FrameImage& image);
// The image of a picture of width x height as it shows in the 640x480 frame the picture is
// stretched to (see stretch_to_four_three).
void stretch_image(const FrameImage& image, int width, int height, FrameImage& stretched);

// `to` becomes `from`: only the bytes of `rows` are copied when the two have the same size.
void copy_picture(const PictureView& from, ChangedBytes rows, IndexedPicture& to);
