#include "hosts/window/scaled_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Changes are looked for in bands of this many picture rows; each changed band is drawn as one
// rectangle from its first to its last changed column.
constexpr int band_rows = 8;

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
    first.resize(sources + 1);
    for (int s = 0; s <= sources; ++s) first[s] = first_position(s, count, sources);
}

}  // namespace

// As SDL's logical size places it, so that the picture sits where it always has.
PixelRect letter_box(int window_width, int window_height) {
    if (window_width <= 0 || window_height <= 0) return {};
    float want = static_cast<float>(four_three_width) / four_three_height;
    float real = static_cast<float>(window_width) / static_cast<float>(window_height);
    if (std::fabs(want - real) < 0.0001f) return {0, 0, window_width, window_height};
    if (want > real) {
        float scale = static_cast<float>(window_width) / four_three_width;
        int height = static_cast<int>(std::floor(four_three_height * scale));
        return {0, (window_height - height) / 2, window_width, height};
    }
    float scale = static_cast<float>(window_height) / four_three_height;
    int width = static_cast<int>(std::floor(four_three_width * scale));
    return {(window_width - width) / 2, 0, width, window_height};
}

void ScaledPicture::place(const IndexedPicture& picture, const PixelTarget& target) {
    target_width = target.width;
    target_height = target.height;
    width = picture.width;
    height = picture.height;
    box = letter_box(target.width, target.height);
    map_axis(box.width, width, source_x, first_x);
    map_axis(box.height, height, source_y, first_y);
}

void ScaledPicture::draw(const IndexedPicture& picture, bool colours_may_differ,
                         const PixelTarget& target, std::vector<PixelRect>& changed) {
    if (target.width <= 0 || target.height <= 0 || picture.width <= 0 || picture.height <= 0)
        return;
    bool same_place = drawn && target.width == target_width && target.height == target_height &&
                      picture.width == width && picture.height == height;
    if (!same_place) {
        place(picture, target);
        draw_all(picture, target);
        changed.push_back({0, 0, target.width, target.height});
    } else {
        colour_changes.clear();
        if (colours_may_differ) colour_changes.compare(picture.colours, colours);
        // Bands in a row with the same changed columns become one rectangle.
        int run_top = 0, run_bottom = 0, run_first = 0, run_last = -1;
        for (int top = 0; top < height; top += band_rows) {
            int bottom = std::min(top + band_rows, height);
            int first = 0, last = -1;
            bool band_changed =
                changed_columns(picture, indices, colour_changes, top, bottom, first, last);
            if (band_changed && run_last >= 0 && run_bottom == top && first == run_first &&
                last == run_last) {
                run_bottom = bottom;
                continue;
            }
            if (run_last >= 0)
                draw_source_rect(picture, target, run_first, run_top, run_last + 1, run_bottom,
                                 changed);
            run_last = -1;
            if (band_changed)
                run_top = top, run_bottom = bottom, run_first = first, run_last = last;
        }
        if (run_last >= 0)
            draw_source_rect(picture, target, run_first, run_top, run_last + 1, run_bottom,
                             changed);
    }
    indices = picture.pixels;
    colours = picture.colours;
    drawn = true;
}

void ScaledPicture::draw_all(const IndexedPicture& picture, const PixelTarget& target) {
    for (int y = 0; y < target.height; ++y) std::fill_n(row_of(target, y), target.width, 0u);
    std::vector<PixelRect> ignored;
    draw_source_rect(picture, target, 0, 0, width, height, ignored);
}

// Draws the window pixels that show picture columns [left, right) of rows [top, bottom).
void ScaledPicture::draw_source_rect(const IndexedPicture& picture, const PixelTarget& target,
                                     int left, int top, int right, int bottom,
                                     std::vector<PixelRect>& changed) {
    int x0 = first_x[left], x1 = first_x[right];
    int y0 = first_y[top], y1 = first_y[bottom];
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
