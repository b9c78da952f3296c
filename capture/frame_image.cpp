#include "capture/frame_image.h"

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
};

struct Comparison {
    const PictureView& before;
    const PictureView& after;
    bool same_table;
    KnownChanges known;
    Recoloured recoloured{};
    RowIndices::Set recoloured_set{};

    Comparison(const PictureView& before_, const PictureView& after_, KnownChanges known_)
        : before(before_), after(after_), same_table(same_colours(before_, after_)), known(known_) {
        int count = std::min(before.colour_count, after.colour_count);
        for (int index = 0; index < count; ++index) {
            recoloured[index] = before.colours[index] != after.colours[index];
            recoloured_set[index / 64] |= uint64_t{recoloured[index]} << (index % 64);
        }
    }
    // Whether row y, whose bytes are the same in both, shows the same colours.
    bool same_row_colours(int y) const {
        if (same_table) return true;
        if (!known.before_indices) return false;
        const RowIndices::Set& held = known.before_indices->of(before, y);
        for (int word = 0; word < 4; ++word)
            if (held[word] & recoloured_set[word]) return false;
        return true;
    }
    // Whether row y's bytes differ: a row the record of changes does not hold as changed kept them.
    bool bytes_differ(int y, const RowPair& pair) const {
        if (known.unchanged_since && !row_changed(*known.unchanged_since, y)) return false;
        return std::memcmp(pair.before, pair.after, static_cast<size_t>(after.width)) != 0;
    }
    RowPair row(int y) const {
        size_t start = static_cast<size_t>(y) * after.width;
        return {before.pixels + start, after.pixels + start, before.colours, after.colours,
                same_table ? nullptr : &recoloured};
    }
};

// The top bit of each byte of the word that is not zero.
uint64_t nonzero_bytes(uint64_t word) {
    constexpr uint64_t low_seven = 0x7F7F7F7F7F7F7F7Fu;
    return (((word & low_seven) + low_seven) | word) & ~low_seven;
}

// Bit i for each byte i of the 32 from x on whose index changed (the first byte in memory being
// the lowest of each word): one mask for the block, so that going through its pixels ends once.
uint32_t changed_indices(const RowPair& pair, int x) {
    // Gathers the top bit of each byte into the top byte: the products of distinct bits land on
    // distinct places, so nothing carries.
    constexpr uint64_t gather = 0x0102040810204080u;
    uint32_t mask = 0;
    for (int word = 0; word < 4; ++word) {
        uint64_t left = 0, right = 0;
        std::memcpy(&left, pair.before + x + 8 * word, 8);
        std::memcpy(&right, pair.after + x + 8 * word, 8);
        uint64_t top_bits = nonzero_bytes(left ^ right) >> 7;
        mask |= static_cast<uint32_t>((top_bits * gather) >> 56) << (8 * word);
    }
    return mask;
}

// Calls candidate(x) for each pixel of the 32 from x on that may show another colour: those whose
// index changed, or under a changed table all those of each 8 that do not keep their colours.
template <typename Candidate>
void each_candidate(const RowPair& pair, int x, Candidate candidate) {
    if (!pair.recoloured) {
        for (uint32_t mask = changed_indices(pair, x); mask != 0; mask &= mask - 1)
            candidate(x + std::countr_zero(mask));
        return;
    }
    for (int block = x; block < x + 32; block += 8)
        if (!pair.kept<8>(block))
            for (int at = block; at < block + 8; ++at) candidate(at);
}

// Writes the columns of the row whose colour differs to `columns`, in order; returns how many.
// Each candidate is written and counted only when it differs, so that no branch hangs on it.
// The columns whose bytes may differ widen `bytes` (blocks of 32 whose bytes were not all kept,
// and the columns past the last block).
int changed_columns(const RowPair& pair, int width, uint16_t* columns, ChangedBytes& bytes) {
    int count = 0;
    auto candidate = [&](int x) {
        columns[count] = static_cast<uint16_t>(x);
        count += pair.differs(x);
    };
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        if (pair.kept<32>(x)) continue;
        bytes.left = std::min(bytes.left, x);
        bytes.right = std::max(bytes.right, x + 32);
        each_candidate(pair, x, candidate);
    }
    if (x < width) {
        bytes.left = std::min(bytes.left, x);
        bytes.right = width;
    }
    for (; x < width; ++x) candidate(x);
    return count;
}

// The changed pixels of each row, found in one pass: their columns, row after row, and where
// each row's end among them.
struct ChangedColumns {
    std::vector<uint16_t> columns;
    std::vector<std::pair<int, int>> rows;  // y and the end of its columns, for rows with some
};

// Finds, row by row, the columns whose colour changed and the rows whose bytes did; returns the
// bounding rectangle of the changes, empty when there are none.
PixelRect find_changes(const Comparison& compare, ChangedColumns& found, ChangedBytes& rows) {
    int width = compare.after.width;
    int height = compare.after.height;
    size_t most = static_cast<size_t>(width) * height;
    if (found.columns.size() < most) found.columns.resize(most);
    found.rows.clear();
    rows = {height, 0, width, 0};
    int left = width, right = 0, count = 0;
    for (int y = 0; y < height; ++y) {
        RowPair row = compare.row(y);
        bool bytes_differ = compare.bytes_differ(y, row);
        if (bytes_differ) rows = {std::min(rows.first, y), y + 1, rows.left, rows.right};
        if (!bytes_differ && compare.same_row_colours(y)) continue;
        int row_count = changed_columns(row, width, &found.columns[count], rows);
        if (row_count == 0) continue;
        left = std::min<int>(left, found.columns[count]);
        right = std::max<int>(right, found.columns[count + row_count - 1] + 1);
        count += row_count;
        found.rows.emplace_back(y, count);
    }
    if (rows.end == 0) rows = {};
    if (found.rows.empty()) return {};
    int top = found.rows.front().first;
    return {left, top, right - left, found.rows.back().first + 1 - top};
}

// 1 for each colour index that a changed pixel uses.
using UsedIndices = std::array<uint8_t, 256>;

// The changed pixels, each as its place in the rectangle << 8 | its index, and the indices they
// use: marked by plain stores, as bits or'ed into one word would make each pixel wait for the last.
UsedIndices collect_changes(const PictureView& after, const PixelRect& rect,
                            const ChangedColumns& found, std::vector<uint32_t>& changed) {
    UsedIndices used{};
    changed.resize(found.rows.empty() ? 0 : static_cast<size_t>(found.rows.back().second));
    int at = 0;
    for (auto [y, end] : found.rows) {
        const uint8_t* row = after.pixels + static_cast<size_t>(y) * after.width;
        auto row_place = static_cast<uint32_t>((y - rect.y) * rect.width - rect.x);
        for (; at < end; ++at) {
            int x = found.columns[at];
            uint8_t index = row[x];
            changed[at] = (row_place + static_cast<uint32_t>(x)) << 8 | index;
            used[index] = 1;
        }
    }
    return used;
}

// The lowest colour index not in `used`; no_transparent_index when they are all used.
int unused_index(const UsedIndices& used, int colour_count) {
    for (int index = 0; index < colour_count; ++index)
        if (!used[index]) return index;
    return no_transparent_index;
}

// The rectangle's pixels of the picture into the image.
void copy_rect(const PictureView& picture, const PixelRect& rect, FrameImage& image) {
    image.pixels.resize(static_cast<size_t>(rect.width) * rect.height);
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * rect.width],
                    picture.pixels + static_cast<size_t>(rect.y + y) * picture.width + rect.x,
                    static_cast<size_t>(rect.width));
}

}  // namespace

void RowIndices::forget(ChangedBytes rows, int height) {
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

ChangedBytes take_changes(const PictureView& before, const PictureView& after, FrameImage& image,
                          bool whole, KnownChanges known) {
    static ChangedColumns found;
    Comparison compare(before, after, known);
    ChangedBytes rows;
    image.rect = find_changes(compare, found, rows);
    if (whole) image.rect = {0, 0, after.width, after.height};
    image.transparent = no_transparent_index;
    image.pixels.clear();
    if (image.rect.width == 0) {
        image.changed.clear();
        return rows;
    }
    // Not cleared first: resizing zeroes only the entries past its last size.
    UsedIndices used = collect_changes(after, image.rect, found, image.changed);
    image.transparent = unused_index(used, after.colour_count);
    if (image.transparent == no_transparent_index) {
        image.changed.clear();
        copy_rect(after, image.rect, image);
    }
    return rows;
}

void take_whole(const PictureView& picture, FrameImage& image) {
    image.rect = {0, 0, picture.width, picture.height};
    image.transparent = no_transparent_index;
    image.changed.clear();
    image.pixels.assign(picture.pixels,
                        picture.pixels + static_cast<size_t>(picture.width) * picture.height);
}

void copy_picture(const PictureView& from, ChangedBytes rows, IndexedPicture& to) {
    if (to.width != from.width || to.height != from.height) {
        to.width = from.width;
        to.height = from.height;
        rows = {0, from.height, 0, from.width};
    }
    to.pixels.resize(static_cast<size_t>(from.width) * from.height);
    int right = std::min(rows.right, from.width);
    if (rows.left < right)
        for (int y = rows.first; y < rows.end; ++y) {
            size_t start = static_cast<size_t>(y) * from.width + rows.left;
            std::copy_n(from.pixels + start, right - rows.left, to.pixels.begin() + start);
        }
    to.colour_count = from.colour_count;
    std::copy(from.colours, from.colours + from.colour_count, to.colours.begin());
}
