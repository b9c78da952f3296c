// Enough of a terminal to read the terminal host's frames back, and the colours it shows.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/rgb.h"

inline constexpr Rgb black{0, 0, 0}, blue{0, 0, 170}, red{170, 0, 0}, white{255, 255, 255},
    yellow{255, 255, 85}, light_red{255, 85, 85};

struct ScreenCell {
    std::string glyph = " ";  // UTF-8
    Rgb ink, paper;
    // The colour of the upper left of the cell, as a block picture shows it: the ink where the
    // block covers the upper left.
    Rgb upper() const {
        for (const char* block :
             {"\u2580", "\u2598", "\u259B", "\u259C", "\u258C", "\u259A", "\u2599", "\u2588"})
            if (glyph == block) return ink;
        return paper;
    }
    friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// Enough of a terminal to read frames back: cursor moves, 24-bit colours, UTF-8 characters.
class ScreenModel {
public:
    ScreenModel(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns) * rows) {}

    // Returns the number of characters printed.
    int feed(const std::string& bytes) {
        int printed = 0;
        for (size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                // Parameters, then the final byte, from @ to ~.
                size_t end = i + 2;
                while (end < bytes.size() && (bytes[end] < '@' || bytes[end] > '~')) ++end;
                if (end == bytes.size()) break;
                control(bytes[end], bytes.substr(i + 2, end - i - 2));
                i = end + 1;
            } else if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == ']') {
                // A string for the terminal (a title), ended by BEL or ESC \: nothing drawn.
                size_t end = bytes.find_first_of("\a\x1b", i + 2);
                if (end == std::string::npos) break;
                i = end + (bytes[end] == '\a' ? 1 : 2);
            } else if (bytes[i] == '\n') {
                ++row_, column_ = 0, ++i;
            } else {
                size_t length = 1;
                auto lead = static_cast<uint8_t>(bytes[i]);
                if (lead >= 0xF0)
                    length = 4;
                else if (lead >= 0xE0)
                    length = 3;
                else if (lead >= 0xC0)
                    length = 2;
                if (row_ < rows_ && column_ < columns_)
                    at(row_, column_) = {bytes.substr(i, length), ink_, paper_};
                ++column_, ++printed, i += length;
            }
        }
        return printed;
    }
    ScreenCell& at(int row, int column) {
        return cells_[static_cast<size_t>(row) * columns_ + column];
    }
    const std::vector<ScreenCell>& cells() const { return cells_; }

private:
    void control(char final_byte, const std::string& parameters) {
        std::vector<int> values;
        size_t start = 0;
        if (!parameters.empty() && parameters[0] == '?') return;  // private modes
        while (start <= parameters.size()) {
            size_t end = parameters.find(';', start);
            if (end == std::string::npos) end = parameters.size();
            values.push_back(end > start ? std::stoi(parameters.substr(start, end - start)) : 0);
            start = end + 1;
        }
        if (final_byte == 'H') {
            row_ = std::max(values[0], 1) - 1;
            column_ = (values.size() > 1 ? std::max(values[1], 1) : 1) - 1;
        } else if (final_byte == 'm') {
            for (size_t i = 0; i < values.size(); ++i) {
                if (values[i] == 0) ink_ = paper_ = Rgb{};
                if ((values[i] == 38 || values[i] == 48) && i + 4 < values.size() &&
                    values[i + 1] == 2) {
                    (values[i] == 38 ? ink_ : paper_) = {values[i + 2], values[i + 3],
                                                         values[i + 4]};
                    i += 4;
                }
            }
        }
    }
    int columns_, rows_;
    std::vector<ScreenCell> cells_;
    int row_ = 0, column_ = 0;
    Rgb ink_, paper_;
};

// What a cell shows: the colour of each quarter for a space and the blocks (whichever of ink
// and paper draws it), else its glyph, ink and paper.
struct CellLook {
    std::string glyph;
    std::array<Rgb, 4> quarters;
    friend bool operator==(const CellLook&, const CellLook&) = default;
};
inline std::vector<CellLook> shown_cells(const ScreenModel& screen) {
    // The glyph whose ink covers the quarters of mask: 1 upper left, 2 upper right, 4 lower
    // left, 8 lower right.
    const std::string blocks[16] = {" ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C",
                                    "\u259E", "\u259B", "\u2597", "\u259A", "\u2590", "\u259C",
                                    "\u2584", "\u2599", "\u259F", "\u2588"};
    std::vector<CellLook> looks;
    for (const ScreenCell& cell : screen.cells()) {
        int mask = static_cast<int>(std::find(blocks, blocks + 16, cell.glyph) - blocks);
        CellLook look{mask < 16 ? "block" : cell.glyph,
                      {cell.ink, cell.paper, cell.ink, cell.paper}};
        if (mask < 16)
            for (int q = 0; q < 4; ++q) look.quarters[q] = (mask >> q & 1) ? cell.ink : cell.paper;
        looks.push_back(look);
    }
    return looks;
}
