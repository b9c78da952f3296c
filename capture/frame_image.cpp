#include "capture/frame_image.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Whether the 8 pixels at a and b hold the same indices.
bool same_eight(const uint8_t* a, const uint8_t* b) {
    uint64_t left = 0, right = 0;
    std::memcpy(&left, a, 8);
    std::memcpy(&right, b, 8);
    return left == right;
}

// One row of a picture beside the same row of an earlier one: which pixels show another colour.
// Under one table equal indices are equal colours, so they are skipped eight at a time.
struct RowPair {
    const uint8_t* before;
    const uint8_t* after;
    const uint32_t* before_colours;
    const uint32_t* after_colours;
    bool same_table;

    bool differs(int x) const {
        return (!same_table || before[x] != after[x]) &&
               before_colours[before[x]] != after_colours[after[x]];
    }
    // The first pixel from x on, before end, that differs; end when none does.
    int next_change(int x, int end) const {
        for (;;) {
            if (same_table)
                while (x + 8 <= end && same_eight(before + x, after + x)) x += 8;
            if (x == end || differs(x)) return x;
            ++x;
        }
    }
    // One past the last pixel before end, from begin on, that differs; begin when none does.
    int last_change_end(int begin, int end) const {
        for (;;) {
            if (same_table)
                while (end - 8 >= begin && same_eight(before + end - 8, after + end - 8)) end -= 8;
            if (end == begin || differs(end - 1)) return end;
            --end;
        }
    }
};

// The columns [first, end) of each row between which the colours differ.
using ColumnSpans = std::vector<std::pair<int, int>>;

struct Comparison {
    const PictureView& before;
    const PictureView& after;
    bool same_table;

    RowPair row(int y) const {
        size_t start = static_cast<size_t>(y) * after.width;
        return {before.pixels + start, after.pixels + start, before.colours, after.colours,
                same_table};
    }
    // Calls changed(x, y) for each pixel of the spans whose colour differs.
    template <typename Changed>
    void each_changed_pixel(const Rect& rect, const ColumnSpans& spans, Changed changed) const {
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
            auto [first, end] = spans[y];
            RowPair pair = row(y);
            for (int x = pair.next_change(first, end); x < end; x = pair.next_change(x + 1, end))
                changed(x, y);
        }
    }
};

// Finds, row by row, the columns whose colour changed and the rows whose bytes did; returns the
// bounding rectangle of the changes, empty when there are none.
Rect find_changes(const Comparison& compare, ColumnSpans& spans, RowSpan& rows) {
    int width = compare.after.width;
    int height = compare.after.height;
    spans.assign(static_cast<size_t>(height), {0, 0});
    rows = {height, 0};
    int left = width, right = 0, top = height, bottom = 0;
    for (int y = 0; y < height; ++y) {
        RowPair row = compare.row(y);
        bool bytes_differ = std::memcmp(row.before, row.after, static_cast<size_t>(width)) != 0;
        if (bytes_differ) rows = {std::min(rows.first, y), y + 1};
        if (compare.same_table && !bytes_differ) continue;
        int first = row.next_change(0, width);
        if (first == width) continue;
        int end = row.last_change_end(first, width);
        spans[y] = {first, end};
        left = std::min(left, first);
        right = std::max(right, end);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (rows.end == 0) rows = {};
    if (bottom == 0) return {};
    return {left, top, right - left, bottom - top};
}

// A colour index that no changed pixel uses; NO_TRANSPARENT_COLOR when they use them all.
int unused_index(const Comparison& compare, const Rect& rect, const ColumnSpans& spans) {
    std::array<bool, 256> used{};
    const PictureView& after = compare.after;
    compare.each_changed_pixel(rect, spans, [&](int x, int y) {
        used[after.pixels[static_cast<size_t>(y) * after.width + x]] = true;
    });
    for (int index = 0; index < after.colour_count; ++index)
        if (!used[index]) return index;
    return NO_TRANSPARENT_COLOR;
}

// The rectangle's pixels of the picture into the image.
void copy_rect(const PictureView& picture, const Rect& rect, FrameImage& image) {
    image.pixels.resize(static_cast<size_t>(rect.width) * rect.height);
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * rect.width],
                    picture.pixels + static_cast<size_t>(rect.top + y) * picture.width + rect.left,
                    static_cast<size_t>(rect.width));
}

// The changed pixels into the image, the others as its transparent index.
void mark_changes(const Comparison& compare, const ColumnSpans& spans, FrameImage& image) {
    const Rect& rect = image.rect;
    image.pixels.assign(static_cast<size_t>(rect.width) * rect.height,
                        static_cast<uint8_t>(image.transparent));
    const PictureView& after = compare.after;
    compare.each_changed_pixel(rect, spans, [&](int x, int y) {
        image.pixels[static_cast<size_t>(y - rect.top) * rect.width + (x - rect.left)] =
            after.pixels[static_cast<size_t>(y) * after.width + x];
    });
}

// Of count positions showing sources, the first that shows source or a later one.
int first_position(int source, int count, int sources) {
    int64_t twice = 2 * static_cast<int64_t>(count) * source - sources;  // (2p+1)s >= 2c source
    return static_cast<int>(std::max<int64_t>(0, (twice + 2 * sources - 1) / (2 * sources)));
}

// The rectangle of the 640x480 frame that shows the rectangle of a width x height picture.
Rect stretched_rect(const Rect& rect, int width, int height) {
    auto x = [&](int source) { return first_position(source, four_three_width, width); };
    auto y = [&](int source) { return first_position(source, four_three_height, height); };
    return {x(rect.left), y(rect.top), x(rect.left + rect.width) - x(rect.left),
            y(rect.top + rect.height) - y(rect.top)};
}

}  // namespace

PictureView view_of(const IndexedPicture& picture) {
    return {picture.width, picture.height, picture.pixels.data(), picture.colour_count,
            picture.colours.data()};
}

bool same_size(const PictureView& a, const PictureView& b) {
    return a.width == b.width && a.height == b.height;
}

bool same_colours(const PictureView& a, const PictureView& b) {
    return a.colour_count == b.colour_count &&
           std::equal(a.colours, a.colours + a.colour_count, b.colours);
}

RowSpan take_changes(const PictureView& before, const PictureView& after, FrameImage& image,
                     bool whole) {
    static ColumnSpans spans;
    Comparison compare{before, after, same_colours(before, after)};
    RowSpan rows;
    image.rect = find_changes(compare, spans, rows);
    if (whole) image.rect = {0, 0, after.width, after.height};
    image.transparent = NO_TRANSPARENT_COLOR;
    image.pixels.clear();
    if (image.rect.width == 0) return rows;
    image.transparent = unused_index(compare, image.rect, spans);
    if (image.transparent == NO_TRANSPARENT_COLOR)
        copy_rect(after, image.rect, image);
    else
        mark_changes(compare, spans, image);
    return rows;
}

void take_whole(const PictureView& picture, FrameImage& image) {
    image.rect = {0, 0, picture.width, picture.height};
    image.transparent = NO_TRANSPARENT_COLOR;
    image.pixels.assign(picture.pixels,
                        picture.pixels + static_cast<size_t>(picture.width) * picture.height);
}

void stretch_image(const FrameImage& image, int width, int height, FrameImage& stretched) {
    const Rect& from = image.rect;
    Rect rect = stretched_rect(from, width, height);
    stretched.rect = rect;
    stretched.transparent = image.transparent;
    stretched.pixels.resize(static_cast<size_t>(rect.width) * rect.height);
    std::array<int, four_three_width> columns;
    for (int x = 0; x < rect.width; ++x)
        columns[x] = nearest_source(rect.left + x, four_three_width, width) - from.left;
    int previous = -1;
    for (int y = 0; y < rect.height; ++y) {
        uint8_t* out = &stretched.pixels[static_cast<size_t>(y) * rect.width];
        int source = nearest_source(rect.top + y, four_three_height, height) - from.top;
        const uint8_t* in = &image.pixels[static_cast<size_t>(source) * from.width];
        // A row shown again is copied whole.
        if (source == previous)
            std::memcpy(out, out - rect.width, static_cast<size_t>(rect.width));
        else if (width == four_three_width)
            std::memcpy(out, in, static_cast<size_t>(rect.width));
        else
            for (int x = 0; x < rect.width; ++x) out[x] = in[columns[x]];
        previous = source;
    }
}

void copy_picture(const PictureView& from, RowSpan rows, IndexedPicture& to) {
    if (to.width != from.width || to.height != from.height) {
        to.width = from.width;
        to.height = from.height;
        rows = {0, from.height};
    }
    size_t start = static_cast<size_t>(rows.first) * from.width;
    size_t end = static_cast<size_t>(rows.end) * from.width;
    to.pixels.resize(static_cast<size_t>(from.width) * from.height);
    std::copy(from.pixels + start, from.pixels + end, to.pixels.begin() + start);
    to.colour_count = from.colour_count;
    std::copy(from.colours, from.colours + from.colour_count, to.colours.begin());
}
