// Block copies and pastes for loops that move many: the rules of copy_block and paste_block at
// whole pixels with the per-call work hoisted out of the loop. A batch reads the mode and the
// screen's size once and keeps the counts of drawing calls and screen changes and the rows marked
// changed in locals, which it hands to the machine when it ends; so a batch must end before
// anything that looks at them runs (a key poll, a clock read, a show). A block of bytes (256
// colours) on the screen, with a buffer that holds it, then costs a few compares and a call that
// moves its rows. Anything else (bit planes, a rectangle off the screen, a buffer too small, an
// unknown action, the text mode) goes to the drawing call itself, which draws it or stops the
// program as it always does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/block_rows.h"
#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/screen.h"

class BlockBatch {
public:
    BlockBatch() = default;
    BlockBatch(const BlockBatch&) = delete;
    BlockBatch& operator=(const BlockBatch&) = delete;
    ~BlockBatch() {
        machine.draw_calls += pastes_;
        machine.screen_writes += pastes_;
        mark_bands(bands_);
    }

    // copy_block: the rectangle with corners (x1, y1) and (x2, y2), in either order.
    void copy(int x1, int y1, int x2, int y2, std::span<int16_t> buffer) {
        const int64_t left = std::min(x1, x2), right = std::max(x1, x2);
        const int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
        const int64_t width = right - left + 1, height = bottom - top + 1;
        const int64_t words = block_words_for(width, height);
        if (!bytes_ || !shown(left, top) || !shown(right, bottom) ||
            static_cast<int64_t>(buffer.size()) < words)
            return copy_block(x1, y1, x2, y2, buffer);
        write_block_header(buffer, width * byte_pixel_bits, height, words);
        copy_byte_rows(block_bytes(buffer), width, pixels_ + top * width_ + left, width_, width,
                       height);
    }

    // paste_block: the buffer's block with its top-left pixel at (x, y).
    void paste(int x, int y, std::span<const int16_t> buffer, PasteAction action) {
        if (!bytes_ || !known_paste_action(action) || buffer.size() < block_header_words)
            return paste_block(x, y, buffer, action);
        const int64_t width = buffer[0] / byte_pixel_bits, height = buffer[1];
        if (width < 1 || height < 1 ||
            static_cast<int64_t>(buffer.size()) < block_words_for(width, height) || !shown(x, y) ||
            !shown(x + width - 1, y + height - 1))
            return paste_block(x, y, buffer, action);
        uint8_t* screen = pixels_ + y * width_ + x;
        if (action == PasteAction::copy)
            copy_byte_rows(screen, width_, block_bytes(buffer), width, width, height);
        else
            paste_block_rows(screen, buffer, width, height, action);
        ++pastes_;
        bands_ |= bands_of_rows(y, y + height);
    }

private:
    bool shown(int64_t x, int64_t y) const {
        return static_cast<uint64_t>(x) < static_cast<uint64_t>(width_) &&
               static_cast<uint64_t>(y) < static_cast<uint64_t>(height_);
    }

    bool bytes_ = machine.mode == ScreenMode::graphics_320x200;  // one byte a pixel
    uint8_t* pixels_ = machine.pixels.data();
    int64_t width_ = machine.width;
    int64_t height_ = machine.height;
    uint64_t bands_ = 0;  // of the rows pasted on, for the record of changes
    uint64_t pastes_ = 0;
};
