#include "capture/frame_image.h"

#include <gif_lib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// Whether the n pixels at a and b hold the same indices, n a multiple of 8: words are compared
// together so that a long equal stretch costs few branches.
template <int n>
bool same_block(const uint8_t* a, const uint8_t* b) {
    uint64_t differences = 0;
    for (int at = 0; at < n; at += 8) {
        uint64_t left = 0, right = 0;
        std::memcpy(&left, a + at, 8);
        std::memcpy(&right, b + at, 8);
        differences |= left ^ right;
    }
    return differences == 0;
}

static_assert(std::endian::native == std::endian::little);

// Calls differing(x) for each x from x on where a and b hold other bytes, eight bytes at a time:
// the differing bytes of a word are found from its lowest set bits, the first byte in memory
// being the lowest. Returns where the last whole word before end ended.
template <typename Differing>
int each_differing_byte(const uint8_t* a, const uint8_t* b, int x, int end, Differing differing) {
    for (; x + 8 <= end; x += 8) {
        uint64_t left = 0, right = 0;
        std::memcpy(&left, a + x, 8);
        std::memcpy(&right, b + x, 8);
        for (uint64_t bytes = left ^ right; bytes != 0;) {
            int byte = std::countr_zero(bytes) / 8;
            differing(x + byte);
            bytes &= ~(uint64_t{0xFF} << (8 * byte));
        }
    }
    return x;
}

// 1 for each index whose colour differs between two tables.
using Recoloured = std::array<uint8_t, 256>;

// One row of a picture beside the same row of an earlier one: which pixels show another colour.
// Equal indices are equal colours but for the recoloured ones, so they are passed over in blocks.
struct RowPair {
    const uint8_t* before;
    const uint8_t* after;
    const uint32_t* before_colours;
    const uint32_t* after_colours;
    const Recoloured* recoloured;  // null under one table

    bool differs(int x) const {
        if (before[x] == after[x]) return recoloured && (*recoloured)[after[x]];
        return before_colours[before[x]] != after_colours[after[x]];
    }
    // Whether the n pixels from x on keep their indices and with them their colours.
    template <int n>
    bool kept(int x) const {
        if (!same_block<n>(before + x, after + x)) return false;
        if (!recoloured) return true;
        uint8_t any = 0;
        for (int at = x; at < x + n; ++at) any |= (*recoloured)[after[at]];
        return any == 0;
    }
    // The first pixel from x on, before end, that differs; end when none does.
    int next_change(int x, int end) const {
        for (;;) {
            while (x + 32 <= end && kept<32>(x)) x += 32;
            while (x + 8 <= end && kept<8>(x)) x += 8;
            if (x == end || differs(x)) return x;
            ++x;
        }
    }
    // One past the last pixel before end, from begin on, that differs; begin when none does.
    int last_change_end(int begin, int end) const {
        for (;;) {
            while (end - 32 >= begin && kept<32>(end - 32)) end -= 32;
            while (end - 8 >= begin && kept<8>(end - 8)) end -= 8;
            if (end == begin || differs(end - 1)) return end;
            --end;
        }
    }
};

// Calls maybe_changed(x) for each x from x on in the blocks of 8 pixels that do not keep their
// colours by keeping their indices. Returns where the last whole block before end ended.
template <typename MaybeChanged>
int each_block_not_kept(const RowPair& pair, int x, int end, MaybeChanged maybe_changed) {
    for (; x + 8 <= end; x += 8)
        if (!pair.kept<8>(x))
            for (int at = x; at < x + 8; ++at) maybe_changed(at);
    return x;
}

// The columns [first, end) of each row between which the colours differ.
using ColumnSpans = std::vector<std::pair<int, int>>;

struct Comparison {
    const PictureView& before;
    const PictureView& after;
    bool same_table;
    RowIndices* before_indices;
    Recoloured recoloured{};
    RowIndices::Set recoloured_set{};

    Comparison(const PictureView& before_, const PictureView& after_, RowIndices* indices)
        : before(before_),
          after(after_),
          same_table(same_colours(before_, after_)),
          before_indices(indices) {
        int count = std::min(before.colour_count, after.colour_count);
        for (int index = 0; index < count; ++index) {
            recoloured[index] = before.colours[index] != after.colours[index];
            recoloured_set[index / 64] |= uint64_t{recoloured[index]} << (index % 64);
        }
    }
    // Whether row y, whose bytes are the same in both, shows the same colours.
    bool same_row_colours(int y) const {
        if (same_table) return true;
        if (!before_indices) return false;
        const RowIndices::Set& held = before_indices->of(before, y);
        for (int word = 0; word < 4; ++word)
            if (held[word] & recoloured_set[word]) return false;
        return true;
    }
    RowPair row(int y) const {
        size_t start = static_cast<size_t>(y) * after.width;
        return {before.pixels + start, after.pixels + start, before.colours, after.colours,
                same_table ? nullptr : &recoloured};
    }
    // Calls changed(x, y) for each pixel of the spans whose colour differs.
    template <typename Changed>
    void each_changed_pixel(const Rect& rect, const ColumnSpans& spans, Changed changed) const {
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
            auto [first, end] = spans[y];
            RowPair pair = row(y);
            auto if_differs = [&](int at) {
                if (pair.differs(at)) changed(at, y);
            };
            int x = same_table
                        ? each_differing_byte(pair.before, pair.after, first, end, if_differs)
                        : each_block_not_kept(pair, first, end, if_differs);
            for (; x < end; ++x) if_differs(x);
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
        if (!bytes_differ && compare.same_row_colours(y)) continue;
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

// The changed pixels of the rectangle, each as its place in the image << 8 | its index.
void collect_changes(const Comparison& compare, const Rect& rect, const ColumnSpans& spans,
                     std::vector<uint32_t>& changed) {
    changed.clear();
    changed.reserve(static_cast<size_t>(rect.width) * rect.height);
    const PictureView& after = compare.after;
    compare.each_changed_pixel(rect, spans, [&](int x, int y) {
        uint32_t place = static_cast<uint32_t>((y - rect.top) * rect.width + (x - rect.left));
        changed.push_back(place << 8 | after.pixels[static_cast<size_t>(y) * after.width + x]);
    });
}

// A colour index that no changed pixel uses; NO_TRANSPARENT_COLOR when they use them all.
int unused_index(const std::vector<uint32_t>& changed, int colour_count) {
    std::array<bool, 256> used{};
    int unused = colour_count;
    for (uint32_t pixel : changed) {
        bool& index_used = used[pixel & 0xFF];
        unused -= !index_used;
        index_used = true;
        if (unused == 0) return NO_TRANSPARENT_COLOR;
    }
    for (int index = 0; index < colour_count; ++index)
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

}  // namespace

void RowIndices::forget(RowSpan rows, int height) {
    if (known_.size() != static_cast<size_t>(height)) {
        known_.assign(static_cast<size_t>(height), 0);
        sets_.resize(static_cast<size_t>(height));
        return;
    }
    std::fill(known_.begin() + rows.first, known_.begin() + rows.end, 0);
}

const RowIndices::Set& RowIndices::of(const PictureView& picture, int y) {
    Set& set = sets_[y];
    if (known_[y]) return set;
    set = {};
    const uint8_t* row = picture.pixels + static_cast<size_t>(y) * picture.width;
    for (int x = 0; x < picture.width; ++x) set[row[x] / 64] |= uint64_t{1} << (row[x] % 64);
    known_[y] = 1;
    return set;
}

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
                     bool whole, RowIndices* before_indices) {
    static ColumnSpans spans;
    Comparison compare(before, after, before_indices);
    RowSpan rows;
    image.rect = find_changes(compare, spans, rows);
    if (whole) image.rect = {0, 0, after.width, after.height};
    image.transparent = NO_TRANSPARENT_COLOR;
    image.pixels.clear();
    image.changed.clear();
    if (image.rect.width == 0) return rows;
    collect_changes(compare, image.rect, spans, image.changed);
    image.transparent = unused_index(image.changed, after.colour_count);
    if (image.transparent == NO_TRANSPARENT_COLOR) copy_rect(after, image.rect, image);
    return rows;
}

void take_whole(const PictureView& picture, FrameImage& image) {
    image.rect = {0, 0, picture.width, picture.height};
    image.transparent = NO_TRANSPARENT_COLOR;
    image.changed.clear();
    image.pixels.assign(picture.pixels,
                        picture.pixels + static_cast<size_t>(picture.width) * picture.height);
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
