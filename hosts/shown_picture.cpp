#include "hosts/shown_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/font.h"
#include "platform/machine.h"

namespace {

bool in_text_mode() { return machine.mode == ScreenMode::text_80x25; }
int screen_width() { return in_text_mode() ? machine.text_columns * glyph_width : machine.width; }
int screen_height() {
    return in_text_mode() ? machine.text_rows * text_row_pixels : machine.height;
}

bool same_columns(const PixelRect& a, const PixelRect& b) {
    return a.x == b.x && a.width == b.width;
}

}  // namespace

void ShownPicture::update(int split_gap) {
    rects.clear();
    int width = screen_width(), height = screen_height();
    if (!kept || mode_changed(seen) || width != shown.width || height != shown.height) {
        take_whole();
        rects.push_back({0, 0, width, height});
        end_look(seen);
        return;
    }
    if (!anything_changed(seen)) return;
    take_colours();
    text_row = 0;
    // A run of the same columns in bands one under the other becomes one rectangle.
    open_rects.clear();
    for (int top = 0; top < height; top += change_band_rows) {
        int bottom = std::min(top + change_band_rows, height);
        take_band(top, bottom, split_gap);
        add_runs(top, bottom);
    }
    rects.insert(rects.end(), open_rects.begin(), open_rects.end());
    end_look(seen);
}

void ShownPicture::take_whole() {
    take_screen_picture(shown);
    kept = true;
}

// The colours the record marks are read again; those that differ recolour their pixels.
void ShownPicture::take_colours() {
    recoloured.fill(false);
    any_recoloured = false;
    if (!palette_changed(seen)) return;
    for (int index = 0; index < shown.colour_count; ++index) {
        if (!colour_changed(seen, index)) continue;
        uint32_t rgb = palette_rgb(index);
        if (rgb == shown.colours[index]) continue;
        shown.colours[index] = rgb;
        recoloured[index] = true;
        any_recoloured = true;
    }
}

// The screen's row y as the picture shows it: the text mode's text row drawn once for its rows.
const uint8_t* ShownPicture::screen_row(int y) {
    if (!in_text_mode()) return &machine.pixels[static_cast<size_t>(y) * machine.width];
    int row = y / text_row_pixels + 1;
    if (row != text_row) {
        text_pixels.resize(static_cast<size_t>(shown.width) * text_row_pixels);
        draw_text_row(row, text_pixels.data());
        text_row = row;
    }
    return &text_pixels[static_cast<size_t>(y % text_row_pixels) * shown.width];
}

// Takes the band's rows where the record marks them and finds its runs of columns (as x and
// width) that look different, runs closer than a gap worth its own rectangle joined. A band
// the record does not mark holds the bytes it held: only its recoloured pixels changed.
void ShownPicture::take_band(int top, int bottom, int split_gap) {
    runs.clear();
    bool marked = row_changed(seen, top);
    if (!marked && !any_recoloured) return;
    int width = shown.width;
    column_changed.assign(width, false);
    bool any = false;
    for (int y = top; y < bottom; ++y) {
        uint8_t* before = &shown.pixels[static_cast<size_t>(y) * width];
        const uint8_t* now = marked ? screen_row(y) : before;
        if (any_recoloured) {
            for (int x = 0; x < width; ++x) {
                bool differs = now[x] != before[x] || recoloured[now[x]];
                column_changed[x] = column_changed[x] || differs;
                any = any || differs;
            }
        } else {
            for (int x = next_difference(now, before, 0, width); x < width;
                 x = next_difference(now, before, x + 1, width))
                column_changed[x] = any = true;
        }
        if (marked) std::memcpy(before, now, static_cast<size_t>(width));
    }
    if (!any) return;
    int rows = bottom - top;
    for (int x = 0; x < width; ++x) {
        if (!column_changed[x]) continue;
        int end = x + 1;
        while (end < width && column_changed[end]) ++end;
        bool joins =
            !runs.empty() &&
            static_cast<int64_t>(x - (runs.back().x + runs.back().width)) * rows < split_gap;
        if (joins)
            runs.back().width = end - runs.back().x;
        else
            runs.push_back({x, 0, end - x, 0});
        x = end;
    }
}

// The band's runs extend the rectangles above them with the same columns; a rectangle no run
// extends is complete.
void ShownPicture::add_runs(int top, int bottom) {
    extended_rects.clear();
    for (const PixelRect& rect : open_rects) {
        bool extended = std::any_of(runs.begin(), runs.end(),
                                    [&](const PixelRect& run) { return same_columns(run, rect); });
        if (extended)
            extended_rects.push_back({rect.x, rect.y, rect.width, bottom - rect.y});
        else
            rects.push_back(rect);
    }
    for (const PixelRect& run : runs) {
        bool open = std::any_of(open_rects.begin(), open_rects.end(),
                                [&](const PixelRect& rect) { return same_columns(run, rect); });
        if (!open) extended_rects.push_back({run.x, top, run.width, bottom - top});
    }
    std::swap(open_rects, extended_rects);
}
