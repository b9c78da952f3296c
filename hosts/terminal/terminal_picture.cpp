#include "hosts/terminal/terminal_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"

namespace {

// Changed cells fewer than this many unchanged cells apart are sent as one image: a gap in an
// image costs a few run-length codes a colour, a new image its header and colour registers.
constexpr int split_gap_cells = 4;

}  // namespace

void TerminalPicture::update(int width, int height, int new_cell_width, int new_cell_height,
                             const ChangeCursor& seen, std::vector<PixelRect>& changed) {
    changed.clear();
    take_colours(seen);
    bool same_place = kept && width == scaled.width && height == scaled.height &&
                      new_cell_width == cell_width && new_cell_height == cell_height &&
                      machine.width == screen_width && machine.height == screen_height;
    if (same_place) {
        find_changed_screen_rows(seen);
        for (int first = 0; first < height; first += cell_height)
            find_changed_cells(first, std::min(cell_height, height - first), changed);
    } else {
        place(width, height, new_cell_width, new_cell_height);
        for (int first = 0; first < height; first += cell_height)
            changed.push_back({0, first, width, std::min(cell_height, height - first)});
    }
    kept = true;
    for (int y = 0; y < screen_height; ++y) {
        if (same_place && !screen_row_changed[y]) continue;
        size_t row = static_cast<size_t>(y) * screen_width;
        std::copy_n(machine.pixels.begin() + row, screen_width, screen.begin() + row);
    }
    if (whole_scale == 0)
        for (const PixelRect& part : changed) scale(part);
}

PictureSource TerminalPicture::source() const {
    if (whole_scale > 0) return {screen.data(), screen_width, whole_scale, &scaled.colours};
    return {scaled.indices.data(), scaled.width, 1, &scaled.colours};
}

void TerminalPicture::place(int width, int height, int new_cell_width, int new_cell_height) {
    scaled.width = width;
    scaled.height = height;
    cell_width = new_cell_width;
    cell_height = new_cell_height;
    screen_width = machine.width;
    screen_height = machine.height;
    int multiple = width / screen_width;
    whole_scale =
        width == multiple * screen_width && height == multiple * screen_height ? multiple : 0;
    scaled.indices.resize(whole_scale > 0 ? 0 : static_cast<size_t>(width) * height);
    screen.resize(static_cast<size_t>(screen_width) * screen_height);
    // The screen pixel under each frame pixel's centre, as the window and the snapshots take it.
    screen_x.resize(width);
    for (int x = 0; x < width; ++x) screen_x[x] = nearest_source(x, width, screen_width);
    screen_y.resize(height);
    for (int y = 0; y < height; ++y) screen_y[y] = nearest_source(y, height, screen_height);
}

// The colours the record marks (all of them the first time) are read again; those that differ
// from what was scaled last recolour their pixels.
void TerminalPicture::take_colours(const ChangeCursor& seen) {
    colour_changed.fill(false);
    any_colour_changed = false;
    if (kept && !palette_changed(seen)) return;
    for (int index = 0; index < 256; ++index) {
        if (kept && !::colour_changed(seen, index)) continue;
        uint32_t rgb = palette_rgb(index);
        colour_changed[index] = rgb != scaled.colours[index];
        any_colour_changed = any_colour_changed || colour_changed[index];
        scaled.colours[index] = rgb;
    }
}

// A screen row changed where an index differs from the one scaled last, or where it holds an
// index whose colour changed: what is not sent again holds only indices of the colours it had.
// A row the record does not mark holds the indices it held.
void TerminalPicture::find_changed_screen_rows(const ChangeCursor& seen) {
    screen_row_changed.resize(screen_height);
    for (int y = 0; y < screen_height; ++y) {
        const uint8_t* now = &machine.pixels[static_cast<size_t>(y) * screen_width];
        const uint8_t* before = &screen[static_cast<size_t>(y) * screen_width];
        bool changed = row_changed(seen, y) &&
                       std::memcmp(now, before, static_cast<size_t>(screen_width)) != 0;
        if (!changed && any_colour_changed)
            changed = std::any_of(now, now + screen_width,
                                  [&](uint8_t index) { return colour_changed[index]; });
        screen_row_changed[y] = changed;
    }
}

// The runs of changed cells in the strip of frame rows [first, first + count).
void TerminalPicture::find_changed_cells(int first, int count, std::vector<PixelRect>& changed) {
    int top = screen_y[first], bottom = screen_y[first + count - 1];
    if (std::none_of(screen_row_changed.begin() + top, screen_row_changed.begin() + bottom + 1,
                     [](bool row_changed) { return row_changed; }))
        return;
    screen_column_changed.assign(screen_width, 0);
    for (int y = top; y <= bottom; ++y) {
        if (!screen_row_changed[y]) continue;
        const uint8_t* now = &machine.pixels[static_cast<size_t>(y) * screen_width];
        const uint8_t* before = &screen[static_cast<size_t>(y) * screen_width];
        if (any_colour_changed) {
            // Without a branch: most columns of a row whose colours changed are marked.
            for (int x = 0; x < screen_width; ++x)
                screen_column_changed[x] |= (now[x] != before[x]) | colour_changed[now[x]];
        } else {
            for (int x = next_difference(now, before, 0, screen_width); x < screen_width;
                 x = next_difference(now, before, x + 1, screen_width))
                screen_column_changed[x] = 1;
        }
    }
    int run_left = -1, run_right = -1;  // frame columns of the run of cells found so far
    for (int left = 0; left < scaled.width; left += cell_width) {
        int right = std::min(left + cell_width, scaled.width);
        bool cell_changed = std::any_of(screen_column_changed.begin() + screen_x[left],
                                        screen_column_changed.begin() + screen_x[right - 1] + 1,
                                        [](bool column_changed) { return column_changed; });
        if (!cell_changed) continue;
        if (run_right >= 0 && left - run_right >= split_gap_cells * cell_width) {
            changed.push_back({run_left, first, run_right - run_left, count});
            run_right = -1;
        }
        if (run_right < 0) run_left = left;
        run_right = right;
    }
    if (run_right >= 0) changed.push_back({run_left, first, run_right - run_left, count});
}

void TerminalPicture::scale(const PixelRect& part) {
    for (int y = part.y; y < part.y + part.height; ++y) {
        uint8_t* row = &scaled.indices[static_cast<size_t>(y) * scaled.width];
        if (y > part.y && screen_y[y] == screen_y[y - 1]) {  // the row above, just scaled
            std::copy_n(row - scaled.width + part.x, part.width, row + part.x);
            continue;
        }
        const uint8_t* source = &screen[static_cast<size_t>(screen_y[y]) * screen_width];
        int x = part.x, right = part.x + part.width;
        // Where each screen pixel is a whole number of frame pixels wide, they are written
        // from the screen column directly.
        int repeat = scaled.width % screen_width == 0 ? scaled.width / screen_width : 1;
        if (repeat > 1) {
            for (; x % repeat != 0 && x < right; ++x) row[x] = source[screen_x[x]];
            for (int column = x / repeat; x + repeat <= right; ++column)
                for (int i = 0; i < repeat; ++i) row[x++] = source[column];
        }
        for (; x < right; ++x) row[x] = source[screen_x[x]];
    }
}
