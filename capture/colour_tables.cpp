#include "capture/colour_tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace {

using UsedIndices = std::array<uint8_t, 256>;  // 1 for each index the image's pixels use
using IndexMap = std::array<uint8_t, 256>;     // each used index's entry in the chosen table

// The transparent index is not among them: no pixel drawn has it.
UsedIndices used_indices(const FrameImage& image) {
    UsedIndices used{};
    if (image.transparent == no_transparent_index)
        for (uint8_t index : image.pixels) used[index] = 1;
    else
        for (uint32_t pixel : image.changed) used[pixel & 0xFF] = 1;
    return used;
}

// The global entries of the used indices' colours, an index's own where it holds its colour, and
// the lowest entry none of them took for the transparent index, when the image has one. False
// when a colour is not in the table or no entry is left.
bool map_to_global(const GlobalColours& global, const uint32_t* colours, const UsedIndices& used,
                   FrameImage& image, IndexMap& map) {
    std::vector<uint8_t> taken(static_cast<size_t>(global.size()), 0);
    for (int index = 0; index < 256; ++index) {
        if (!used[index]) continue;
        int entry = index < global.size() && global.at(index) == colours[index]
                        ? index
                        : global.find(colours[index]);
        if (entry < 0) return false;
        map[index] = static_cast<uint8_t>(entry);
        taken[entry] = 1;
    }
    if (image.transparent == no_transparent_index) return true;
    auto free_entry = std::find(taken.begin(), taken.end(), 0);
    if (free_entry == taken.end()) return false;
    image.transparent = static_cast<int>(free_entry - taken.begin());
    return true;
}

// A table of the used indices' colours, each once in the order of the indices, and the
// transparent index after them.
ImageTable own_table(const uint32_t* colours, const UsedIndices& used, FrameImage& image,
                     IndexMap& map) {
    ImageTable table{true, {}};
    for (int index = 0; index < 256; ++index) {
        if (!used[index]) continue;
        auto same = std::find(table.entries.begin(), table.entries.end(), colours[index]);
        map[index] = static_cast<uint8_t>(same - table.entries.begin());
        if (same == table.entries.end()) table.entries.push_back(colours[index]);
    }
    if (image.transparent != no_transparent_index) {
        image.transparent = static_cast<int>(table.entries.size());
        table.entries.push_back(0);
    }
    table.entries.resize(std::bit_ceil(std::max<size_t>(table.entries.size(), 2)), 0);
    return table;
}

void remap(const IndexMap& map, const UsedIndices& used, FrameImage& image) {
    bool moved = false;
    for (int index = 0; index < 256; ++index) moved |= used[index] && map[index] != index;
    if (!moved) return;
    for (uint8_t& index : image.pixels) index = map[index];
    for (uint32_t& pixel : image.changed) pixel = (pixel & ~0xFFu) | map[pixel & 0xFF];
}

}  // namespace

void GlobalColours::settle(const uint32_t* colours, int count) {
    std::fill(entries_.begin(), entries_.end(), 0);
    std::copy(colours, colours + std::min(count, size()), entries_.begin());
    for (int index = 0; index < size(); ++index) first_entry_.try_emplace(entries_[index], index);
    settled_ = true;
}

int GlobalColours::find(uint32_t rgb) const {
    auto found = first_entry_.find(rgb);
    return found == first_entry_.end() ? -1 : found->second;
}

ImageTable fit_to_table(GlobalColours& global, const uint32_t* colours, int count,
                        FrameImage& image) {
    UsedIndices used = used_indices(image);
    IndexMap map{};
    int transparent = image.transparent;
    if (!global.settled()) {
        ImageTable own = own_table(colours, used, image, map);
        if (4 * static_cast<int>(own.entries.size()) <= global.size()) {
            remap(map, used, image);
            return own;
        }
        image.transparent = transparent;
        global.settle(colours, count);
    }
    ImageTable table;
    if (!map_to_global(global, colours, used, image, map)) {
        image.transparent = transparent;
        table = own_table(colours, used, image, map);
    }
    remap(map, used, image);
    return table;
}
