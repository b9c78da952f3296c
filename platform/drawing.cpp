// Lines, box outlines and filled boxes, clipped to the screen.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/changes.h"
#include "platform/raster.h"
#include "platform/screen.h"

namespace {

struct Point {
    int64_t x;
    int64_t y;
};

Point pixel_point(double x, double y) { return {pixel_coordinate(x), pixel_coordinate(y)}; }

// The style mask rotates left before each pixel; the bit that leaves bit 15 says whether the
// pixel is drawn. Pixels off the screen still turn it, so a pattern stays anchored to its line.
struct Style {
    uint16_t mask;

    // A solid mask draws every pixel and turns into itself.
    bool solid() const { return mask == static_cast<uint16_t>(solid_style); }
    bool next() {
        bool draw = (mask & 0x8000) != 0;
        mask = static_cast<uint16_t>(mask << 1 | mask >> 15);
        return draw;
    }
    void skip(int64_t pixels) {
        int turns = static_cast<int>(pixels % 16);
        if (turns != 0) mask = static_cast<uint16_t>(mask << turns | mask >> (16 - turns));
    }
};

// The steps of a line along one axis: start, direction and the screen size on that axis.
struct Axis {
    int64_t start;
    int step;
    int size;

    // The least and the greatest offset from the start, in the step's direction, that lies on
    // the screen; the greatest is negative when the whole screen lies behind the start.
    int64_t nearest() const { return step > 0 ? -start : start - (size - 1); }
    int64_t farthest() const { return step > 0 ? size - 1 - start : start; }
};

// The steps of a line, counted from its first end, that the pixels drawn lie at.
struct Steps {
    int64_t first;
    int64_t last;

    bool empty() const { return first > last; }
    void keep(Steps other) {
        first = std::max(first, other.first);
        last = std::min(last, other.last);
    }
};

// Where a line's minor coordinate stands after `i` steps: `offset` whole pixels from its start
// and the error term `remainder`, out of `2 length`. The offset is
// floor((2 i rise + length - 1) / (2 length)): it moves when the exact line passes half a pixel,
// ties staying behind.
struct MinorPosition {
    int64_t offset;
    int64_t remainder;
};

MinorPosition minor_position(int64_t i, int64_t length, int64_t rise) {
    int64_t numerator = 2 * i * rise + length - 1;
    if (i == 0) return {0, numerator};  // the common case, without a division
    return {numerator / (2 * length), numerator % (2 * length)};
}

// The steps at which the minor offset lies within [nearest, farthest], from the offset's
// formula solved for i; `rise` is at least 1.
Steps minor_steps(Axis minor, int64_t length, int64_t rise) {
    int64_t nearest = minor.nearest(), farthest = minor.farthest();
    if (farthest < 0) return {0, -1};
    Steps steps{0, (2 * length * (farthest + 1) - length) / (2 * rise)};
    if (nearest > 0) steps.first = (2 * length * nearest - length + 1 + 2 * rise - 1) / (2 * rise);
    return steps;
}

// A run of `count` pixels from `at`, `stride` bytes apart. The loops turn a local copy of the
// mask: pixel stores through a byte pointer could alias the caller's, keeping it in memory.
void run_pixels(uint8_t* at, int64_t stride, int64_t count, uint8_t colour, Style& style) {
    if (style.solid()) {
        if (stride == 1)
            std::memset(at, colour, static_cast<size_t>(count));
        else
            for (int64_t i = 0; i < count; ++i, at += stride) *at = colour;
        return;
    }
    Style turning = style;
    for (int64_t i = 0; i < count; ++i, at += stride)
        if (turning.next()) *at = colour;
    style = turning;
}

// Bresenham's walk: every pixel moves `major_stride` bytes, and `minor_stride` more each time
// the error term reaches `span`, which it gains `gain` towards a pixel.
struct Walk {
    int64_t major_stride;
    int64_t minor_stride;
    int64_t remainder;
    int64_t gain;
    int64_t span;
};

// The record of changes gets the rows from a to b, in either order.
void mark_between(int64_t a, int64_t b) { mark_rows(std::min(a, b), std::max(a, b) + 1); }

// `count` pixels of the walk from `at`, every one on the screen. The solid walk leaves the
// mask alone, as a solid mask turns into itself.
template <bool solid>
void walk_pixels(uint8_t* at, int64_t count, Walk walk, uint8_t colour, Style& style) {
    Style turning = style;
    int64_t remainder = walk.remainder;
    for (int64_t i = 0; i < count; ++i) {
        if (solid || turning.next()) *at = colour;
        at += walk.major_stride;
        remainder += walk.gain;
        if (remainder >= walk.span) {
            remainder -= walk.span;
            at += walk.minor_stride;
        }
    }
    if (!solid) style = turning;
}

// Bresenham's line over `length` + 1 pixels: the major coordinate moves every step, the minor
// one moves `rise` times in all. Only the steps where both coordinates lie on the screen are
// visited; the mask turns for the others too. Returns whether the line crosses the screen.
bool trace(Axis major, Axis minor, int64_t length, int64_t rise, uint8_t colour, Style& style,
           bool major_is_x) {
    Steps steps{std::max<int64_t>(major.nearest(), 0), std::min(major.farthest(), length)};
    if (rise != 0)
        steps.keep(minor_steps(minor, length, rise));
    else if (minor.start < 0 || minor.start >= minor.size)
        steps = {0, -1};
    if (steps.empty()) {
        style.skip(length + 1);
        return false;
    }
    style.skip(steps.first);
    MinorPosition at = minor_position(steps.first, length, rise);
    int64_t along = major.start + major.step * steps.first;
    int64_t across = minor.start + minor.step * at.offset;
    // Along y the last row is the last step's; along x it is at most the far end's, within the
    // screen, which spares a division.
    if (major_is_x)
        mark_between(across,
                     std::clamp<int64_t>(minor.start + minor.step * rise, 0, minor.size - 1));
    else
        mark_between(along, major.start + major.step * steps.last);
    int64_t width = machine.width;
    uint8_t* pixel =
        machine.pixels.data() + (major_is_x ? across * width + along : along * width + across);
    int64_t major_stride = major_is_x ? major.step : major.step * width;
    int64_t count = steps.last - steps.first + 1;
    if (rise == 0) {
        run_pixels(pixel, major_stride, count, colour, style);
    } else {
        Walk walk{major_stride, major_is_x ? minor.step * width : minor.step, at.remainder,
                  2 * rise, 2 * length};
        if (style.solid())
            walk_pixels<true>(pixel, count, walk, colour, style);
        else
            walk_pixels<false>(pixel, count, walk, colour, style);
    }
    style.skip(length - steps.last);
    return true;
}

// Every pixel of the line, both ends included, from the end with the smaller x (a vertical
// line from its start).
bool trace_line(Point from, Point to, uint8_t colour, Style& style) {
    if (to.x < from.x) std::swap(from, to);
    int64_t dx = to.x - from.x, dy = to.y - from.y;
    int y_step = dy < 0 ? -1 : 1;
    int64_t rise = dy < 0 ? -dy : dy;
    Axis xs{from.x, 1, machine.width}, ys{from.y, y_step, machine.height};
    if (dx >= rise) return trace(xs, ys, dx, rise, colour, style, true);
    return trace(ys, xs, rise, dx, colour, style, false);
}

// The part of [min(a, b), max(a, b)] on an axis of `size` pixels; empty when none is.
struct Span {
    int64_t low;
    int64_t high;

    bool empty() const { return low > high; }
    int64_t length() const { return high - low + 1; }
    bool holds(int64_t v) const { return v >= low && v <= high; }
};

Span clipped_span(int64_t a, int64_t b, int size) {
    return {std::max<int64_t>(std::min(a, b), 0), std::min<int64_t>(std::max(a, b), size - 1)};
}

Span columns_between(int64_t a, int64_t b) { return clipped_span(a, b, machine.width); }
Span rows_between(int64_t a, int64_t b) { return clipped_span(a, b, machine.height); }

// A solid mask turns into itself, so the sides' order and the mask's turns make no difference:
// only each side's clipped part is stored, a row at a time, the columns together.
bool solid_outline(Point first, Point second, uint8_t ink) {
    Span columns = columns_between(first.x, second.x), rows = rows_between(first.y, second.y);
    if (columns.empty() || rows.empty()) return false;
    bool changed = false;
    for (int64_t y : {first.y, second.y}) {
        if (!rows.holds(y)) continue;
        std::memset(pixel_row(y) + columns.low, ink, static_cast<size_t>(columns.length()));
        mark_rows(y, y + 1);
        changed = true;
    }
    bool left = columns.holds(first.x), right = columns.holds(second.x);
    if (!left && !right) return changed;
    // Both sides in one pass down the rows; a side off the screen repeats the other's store.
    int64_t a = left ? first.x : second.x, b = right ? second.x : first.x;
    int64_t width = machine.width;
    uint8_t* row = pixel_row(rows.low);
    for (int64_t y = rows.low; y <= rows.high; ++y, row += width) row[a] = row[b] = ink;
    mark_rows(rows.low, rows.high + 1);
    return true;
}

// One mask runs on across the four sides, in this order.
bool styled_outline(Point first, Point second, uint8_t ink, int16_t style) {
    Style mask{static_cast<uint16_t>(style)};
    bool changed = trace_line({first.x, second.y}, second, ink, mask);
    changed |= trace_line(first, {second.x, first.y}, ink, mask);
    changed |= trace_line({second.x, first.y}, second, ink, mask);
    changed |= trace_line(first, {first.x, second.y}, ink, mask);
    return changed;
}

void finish_drawing(Point end, bool changed) {
    machine.current_x = static_cast<double>(end.x);
    machine.current_y = static_cast<double>(end.y);
    note_drawing(changed);
}

}  // namespace

void draw_line(double x1, double y1, double x2, double y2, int colour, int16_t style) {
    require_graphics("draw_line");
    Point from = pixel_point(x1, y1), to = pixel_point(x2, y2);
    Style mask{static_cast<uint16_t>(style)};
    bool changed = trace_line(from, to, mode_colour(colour), mask);
    finish_drawing(to, changed);
}

void draw_line(double x1, double y1, Offset to, int colour, int16_t style) {
    draw_line(x1, y1, x1 + to.dx, y1 + to.dy, colour, style);
}

void line_to(double x, double y, int colour) {
    draw_line(machine.current_x, machine.current_y, x, y, colour, solid_style);
}

void draw_box(double x1, double y1, double x2, double y2, int colour, int16_t style) {
    require_graphics("draw_box");
    Point first = pixel_point(x1, y1), second = pixel_point(x2, y2);
    uint8_t ink = mode_colour(colour);
    bool changed = style == solid_style ? solid_outline(first, second, ink)
                                        : styled_outline(first, second, ink, style);
    finish_drawing(second, changed);
}

void draw_box(double x1, double y1, Offset to, int colour, int16_t style) {
    draw_box(x1, y1, x1 + to.dx, y1 + to.dy, colour, style);
}

void fill_box(double x1, double y1, double x2, double y2, int colour) {
    require_graphics("fill_box");
    Point first = pixel_point(x1, y1), second = pixel_point(x2, y2);
    Span columns = columns_between(first.x, second.x), rows = rows_between(first.y, second.y);
    bool changed = !columns.empty() && !rows.empty();
    uint8_t ink = mode_colour(colour);
    int64_t span = columns.length();
    if (span == machine.width && changed)  // whole rows lie end to end: one store
        std::memset(pixel_row(rows.low), ink, static_cast<size_t>(span * rows.length()));
    else
        for (int64_t y = rows.low; changed && y <= rows.high; ++y)
            std::memset(pixel_row(y) + columns.low, ink, static_cast<size_t>(span));
    if (changed) mark_rows(rows.low, rows.high + 1);
    finish_drawing(second, changed);
}

void fill_box(double x1, double y1, Offset to, int colour) {
    fill_box(x1, y1, x1 + to.dx, y1 + to.dy, colour);
}
