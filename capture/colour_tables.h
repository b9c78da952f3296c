// The colour table each image of a recording is written with. The global table is settled by
// the first frame with many colours (more than a quarter of the table's entries): it becomes
// that frame's palette, so a recording whose first pictures show a few colours of a palette the
// program then replaces gets the palette it shows most often, not the one it started with. An
// image whose colours are all in the settled table (at any entry) is written with it, its
// indices moved to those entries where they differ, and carries no table of its own. Any other
// image carries a table of only the colours it uses, each once, and the transparent index past
// them: as few entries as a power of two allows, so its codes are as short as its colours allow.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "capture/frame_image.h"

// The global table's colours and the first entry that holds each.
class GlobalColours {
public:
    GlobalColours() = default;
    // A table of `size` entries, a power of two, not yet settled.
    explicit GlobalColours(int size) : entries_(static_cast<size_t>(size), 0) {}
    bool settled() const { return settled_; }
    // Settles the table to these colours, the first `size` of them, the rest black.
    void settle(const uint32_t* colours, int count);
    int size() const { return static_cast<int>(entries_.size()); }
    uint32_t at(int index) const { return entries_[index]; }
    const std::vector<uint32_t>& entries() const { return entries_; }
    // The entry that holds the colour; -1 when none does.
    int find(uint32_t rgb) const;

private:
    std::vector<uint32_t> entries_;
    std::unordered_map<uint32_t, int> first_entry_;
    bool settled_ = false;
};

// The table an image is to be written with: none (the global one), or its own entries, a power
// of two of them.
struct ImageTable {
    bool own = false;
    std::vector<uint32_t> entries;  // 0xRRGGBB, when own
};

// Chooses the image's table, settling the global one when the image is the first with many
// colours, and moves its indices (and its transparent index) to that table's. `colours` are the
// `count` colours of the picture the image's indices index.
ImageTable fit_to_table(GlobalColours& global, const uint32_t* colours, int count,
                        FrameImage& image);
