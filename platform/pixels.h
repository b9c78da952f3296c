// Single pixels for loops that draw many: the rules of plot and read_pixel (rounding to nearest
// with ties to even, clipping, the current point, the counts of drawing calls and of screen
// changes, the rows marked changed) with the per-call work hoisted out of the loop. A batch checks
// the mode once and keeps the current point and the counts in locals, which it hands to the machine
// when it ends; so a batch must end before anything that looks at them runs (a key poll, a clock
// read, a show). Whole coordinates on the screen then cost a bounds check and a store.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/raster.h"

class PixelBatch {
public:
    // Stops the program, as the drawing call `call` would, outside the graphics modes.
    explicit PixelBatch(std::string_view call) { require_graphics(call); }
    PixelBatch(const PixelBatch&) = delete;
    PixelBatch& operator=(const PixelBatch&) = delete;
    ~PixelBatch() {
        if (calls_ == 0) return;
        machine.current_x = static_cast<double>(last_x_);
        machine.current_y = static_cast<double>(last_y_);
        machine.draw_calls += calls_;
        machine.screen_writes += changes_;
        mark_bands(bands_);
    }

    // The colour index at (x, y), or -1 off the screen.
    int read(int x, int y) const { return read_at(x, y); }
    int read(double x, double y) const { return read_at(pixel_coordinate(x), pixel_coordinate(y)); }

    // Off-screen plots draw nothing; the plotted point becomes the current point either way.
    void plot(int x, int y, int colour) { plot_at(x, y, colour); }
    void plot(double x, double y, int colour) {
        plot_at(pixel_coordinate(x), pixel_coordinate(y), colour);
    }

private:
    bool shown(int64_t x, int64_t y) const {
        return static_cast<uint64_t>(x) < width_ && static_cast<uint64_t>(y) < height_;
    }
    int read_at(int64_t x, int64_t y) const {
        return shown(x, y) ? pixels_[y * static_cast<int64_t>(width_) + x] : -1;
    }
    void plot_at(int64_t x, int64_t y, int colour) {
        bool on = shown(x, y);
        if (on) {
            pixels_[y * static_cast<int64_t>(width_) + x] = static_cast<uint8_t>(colour & mask_);
            bands_ |= uint64_t{1} << (static_cast<uint64_t>(y) / change_band_rows);
        }
        last_x_ = x;
        last_y_ = y;
        ++calls_;
        changes_ += on;
    }

    uint8_t* pixels_ = machine.pixels.data();
    uint64_t width_ = static_cast<uint64_t>(machine.width);
    uint64_t height_ = static_cast<uint64_t>(machine.height);
    int mask_ = machine.colour_mask;
    int64_t last_x_ = 0;
    int64_t last_y_ = 0;
    uint64_t bands_ = 0;  // of the rows plotted on the screen, for the record of changes
    uint64_t calls_ = 0;
    uint64_t changes_ = 0;
};
