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

}  // namespace

void ShownPicture::update(int split_gap, ChangeRuns per) {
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
    for (int top = 0; top < height; top += change_band_rows)
        take_band(top, std::min(top + change_band_rows, height), split_gap, per);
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
// width) that look different, for the band or for each row, runs closer than a gap worth its
// own rectangle joined. A band the record does not mark holds the bytes it held: only its
// recoloured pixels changed.
void ShownPicture::take_band(int top, int bottom, int split_gap, ChangeRuns per) {
    runs.clear();
    bool marked = row_changed(seen, top);
    if (!marked && !any_recoloured) {
        add_runs(top, bottom, 0);
        return;
    }
    bool by_rows = per == ChangeRuns::per_row;
    if (by_rows && !any_recoloured) {
        for (int y = top; y < bottom; ++y) {
            take_row_runs(y, split_gap);
            add_runs(y, y + 1, split_gap - 1);
        }
        return;
    }
    column_changed.assign(shown.width, false);
    bool any = false;
    for (int y = top; y < bottom; ++y) {
        any = compare_row(y, marked) || any;
        if (!by_rows) continue;
        runs.clear();
        if (any) find_runs(1, split_gap);
        add_runs(y, y + 1, split_gap - 1);
        if (any) column_changed.assign(shown.width, false);
        any = false;
    }
    if (by_rows) return;
    if (any) find_runs(bottom - top, split_gap);
    add_runs(top, bottom, 0);
}

// Takes the marked row y and finds its runs of changed columns straight from the compare,
// runs whose gap is under split_gap joined: a frame pays for the pixels that changed, not for
// the row's width.
void ShownPicture::take_row_runs(int y, int split_gap) {
    runs.clear();
    int width = shown.width;
    uint8_t* before = &shown.pixels[static_cast<size_t>(y) * width];
    const uint8_t* now = screen_row(y);
    for (int x = next_difference(now, before, 0, width); x < width;
         x = next_difference(now, before, x + 1, width)) {
        bool joins = !runs.empty() && x - (runs.back().x + runs.back().width) < split_gap;
        if (joins)
            runs.back().width = x + 1 - runs.back().x;
        else
            runs.push_back({x, 0, 1, 0});
    }
    std::memcpy(before, now, static_cast<size_t>(width));
}

// Marks the columns where row y looks different and takes the row; whether any does.
bool ShownPicture::compare_row(int y, bool marked) {
    int width = shown.width;
    uint8_t* before = &shown.pixels[static_cast<size_t>(y) * width];
    const uint8_t* now = marked ? screen_row(y) : before;
    bool any = false;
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
    return any;
}

// The runs of changed columns over rows rows, those whose gap of unchanged pixels is under
// split_gap joined.
void ShownPicture::find_runs(int rows, int split_gap) {
    int width = shown.width;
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

// The band's runs extend the rectangles above them, each the first one that widened to both
// wastes no more than allowed_waste unchanged pixels (none: the one of the same columns); a
// rectangle no run extends is complete.
void ShownPicture::add_runs(int top, int bottom, int64_t allowed_waste) {
    extended_rects.clear();
    open_taken.assign(open_rects.size(), false);
    for (const PixelRect& run : runs) {
        bool joined = false;
        for (size_t i = 0; i < open_rects.size() && !joined; ++i) {
            const PixelRect& rect = open_rects[i];
            if (open_taken[i]) continue;
            int left = std::min(rect.x, run.x);
            int width = std::max(rect.x + rect.width, run.x + run.width) - left;
            int64_t waste = static_cast<int64_t>(width - rect.width) * rect.height +
                            static_cast<int64_t>(width - run.width) * (bottom - top);
            if (waste > allowed_waste) continue;
            open_taken[i] = joined = true;
            extended_rects.push_back({left, rect.y, width, bottom - rect.y});
        }
        if (!joined) extended_rects.push_back({run.x, top, run.width, bottom - top});
    }
    for (size_t i = 0; i < open_rects.size(); ++i)
        if (!open_taken[i]) rects.push_back(open_rects[i]);
    std::swap(open_rects, extended_rects);
}
