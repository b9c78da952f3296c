#include "hosts/window/scaled_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// A rectangle more costs a request to the server, while a gap drawn costs its pixels, scaled
// and sent: changed runs of a band are drawn as one rectangle unless the window pixels between
// them come to this many.
constexpr int split_gap_pixels = 4096;

// pitch counts bytes, so the step is taken on a byte pointer; on a uint32_t pointer it would go
// four times too far.
uint32_t* row_of(const PixelTarget& target, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.pixels) +
                                       static_cast<ptrdiff_t>(y) * target.pitch);
}

// For each of count window positions, the one of sources it shows: the source under the
// position's centre. first gets, for each source, the first position showing it or a later
// one, and the end.
void map_axis(int count, int sources, std::vector<int>& source, std::vector<int>& first) {
    source.resize(count);
    for (int i = 0; i < count; ++i) source[i] = nearest_source(i, count, sources);
    // The extra entry lets first[s + 1] serve as the end of source s, the last source included.
    first.resize(sources + 1);
    for (int s = 0; s <= sources; ++s) first[s] = first_position(s, count, sources);
}

}  // namespace

// As SDL's logical size places it, so that the picture sits where it always has.
PixelRect letter_box(int window_width, int window_height) {
    if (window_width <= 0 || window_height <= 0) return {};
    float want = static_cast<float>(four_three_width) / four_three_height;
    float real = static_cast<float>(window_width) / static_cast<float>(window_height);
    // Ratios this close count as 4:3, so float rounding does not leave a thin bar at an edge.
    if (std::fabs(want - real) < 0.0001f) return {0, 0, window_width, window_height};
    if (want > real) {
        float scale = static_cast<float>(window_width) / four_three_width;
        int height = static_cast<int>(std::floor(four_three_height * scale));
        // The spare rows are split evenly: a picture 450 high in a window 600 high starts at row
        // 75.
        return {0, (window_height - height) / 2, window_width, height};
    }
    float scale = static_cast<float>(window_height) / four_three_height;
    int width = static_cast<int>(std::floor(four_three_width * scale));
    return {(window_width - width) / 2, 0, width, window_height};
}

// Remembers the sizes that draw compares on its next call and rebuilds the tables that depend on
// them. The tables count from the corner of box, not of the window, so drawing adds box.x and
// box.y.
void ScaledPicture::place(const IndexedPicture& picture, const PixelTarget& target) {
    target_width = target.width;
    target_height = target.height;
    width = picture.width;
    height = picture.height;
    box = letter_box(target.width, target.height);
    map_axis(box.width, width, source_x, first_x);
    map_axis(box.height, height, source_y, first_y);
}

void ScaledPicture::draw(const IndexedPicture& picture, const std::vector<PixelRect>& changes,
                         const PixelTarget& target, std::vector<PixelRect>& changed) {
    if (target.width <= 0 || target.height <= 0 || picture.width <= 0 || picture.height <= 0)
        return;
    bool same_place = drawn && target.width == target_width && target.height == target_height &&
                      picture.width == width && picture.height == height;
    if (same_place) {
        for (const PixelRect& rect : changes) draw_source_rect(picture, target, rect, changed);
    } else {
        place(picture, target);
        draw_all(picture, target);
        changed.push_back({0, 0, target.width, target.height});
    }
    drawn = true;
}

int ScaledPicture::split_gap() const {
    int64_t window_pixels = static_cast<int64_t>(box.width) * box.height;
    if (window_pixels == 0) return split_gap_pixels;
    return static_cast<int>(static_cast<int64_t>(split_gap_pixels) * width * height /
                            window_pixels);
}

void ScaledPicture::draw_all(const IndexedPicture& picture, const PixelTarget& target) {
    for (int y = 0; y < target.height; ++y) std::fill_n(row_of(target, y), target.width, 0u);
    std::vector<PixelRect> ignored;
    draw_source_rect(picture, target, {0, 0, width, height}, ignored);
}

// Draws the window pixels that show the picture's rectangle source.
void ScaledPicture::draw_source_rect(const IndexedPicture& picture, const PixelTarget& target,
                                     const PixelRect& source, std::vector<PixelRect>& changed) {
    int x0 = first_x[source.x], x1 = first_x[source.x + source.width];
    int y0 = first_y[source.y], y1 = first_y[source.y + source.height];
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) {
        uint32_t* out = row_of(target, box.y + y) + box.x;
        if (y > y0 && source_y[y] == source_y[y - 1]) {
            std::memcpy(out + x0, row_of(target, box.y + y - 1) + box.x + x0,
                        static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
            continue;
        }
        const uint8_t* in = &picture.pixels[static_cast<size_t>(source_y[y]) * width];
        for (int x = x0; x < x1; ++x) out[x] = picture.colours[in[source_x[x]]];
    }
    changed.push_back({box.x + x0, box.y + y0, x1 - x0, y1 - y0});
}
