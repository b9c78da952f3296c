// The screen scaled for a terminal that shows pixels (sixel, kitty graphics) and kept from
// frame to frame, so that a frame sends only the cells whose pixels changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/changes.h"
#include "platform/picture.h"

// The screen scaled to width x height pixels, nearest pixel: colour indices and the palette.
struct ScaledFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::array<uint32_t, 256> colours{};  // 0xRRGGBB
};

// A picture scale times the size of indices (width columns a row) each way, nearest pixel: the
// picture's pixel (x, y) is indices[y / scale * width + x / scale].
struct PictureSource {
    const uint8_t* indices = nullptr;
    int width = 0;
    int scale = 1;
    const std::array<uint32_t, 256>* colours = nullptr;  // 0xRRGGBB
};

class TerminalPicture {
public:
    // Scales the screen to width x height again where it changed in an index or a colour since
    // the last update, and gives the parts to send: in each strip of cells (cell_height rows)
    // the runs of cells that changed, cells apart from the picture's top left. Every strip,
    // whole, after a change of a size and after forget(). Only the rows and palette entries the
    // record of changes marks since `seen` last looked are compared; the caller ends the look.
    void update(int width, int height, int cell_width, int cell_height, const ChangeCursor& seen,
                std::vector<PixelRect>& changed);
    // The picture to code the parts from: the screen copy itself where the picture is a whole
    // multiple of the screen, so that no scaled copy is made; else the scaled frame.
    PictureSource source() const;
    // The terminal lost the picture: the next update sends all of it.
    void forget() { kept = false; }

private:
    void place(int width, int height, int cell_width, int cell_height);
    void take_colours(const ChangeCursor& seen);
    void find_changed_screen_rows(const ChangeCursor& seen);
    void find_changed_cells(int first, int count, std::vector<PixelRect>& changed);
    void scale(const PixelRect& part);

    bool kept = false;
    // The picture's size over the screen's where it is the same whole multiple each way, else 0.
    int whole_scale = 0;
    ScaledFrame scaled;  // its indices only where the scale is not whole
    int cell_width = 0;
    int cell_height = 0;
    // For each column and row of the frame, the screen column and row it shows.
    std::vector<int> screen_x, screen_y;
    // The screen as last scaled: its size and indices (its colours are scaled.colours).
    int screen_width = 0;
    int screen_height = 0;
    std::vector<uint8_t> screen;
    // The colours that differ now from those scaled last.
    std::array<bool, 256> colour_changed{};
    bool any_colour_changed = false;
    // One byte a row or column, not one bit: each is set and read alone, many times a frame.
    std::vector<uint8_t> screen_row_changed, screen_column_changed;
};
