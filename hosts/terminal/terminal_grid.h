// The terminal's screen as cells of a character and two colours, as terminal_colour gives them.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/terminal/terminal_caps.h"
#include "platform/changes.h"

struct Cell {
    char32_t glyph = U' ';
    uint32_t ink = 0;
    uint32_t paper = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Grid {
    int columns = 0;
    int rows = 0;
    std::vector<Cell> cells;
    Grid() = default;
    Grid(int columns, int rows)
        : columns(columns), rows(rows), cells(static_cast<size_t>(columns) * rows) {}
    Cell& at(int row, int column) { return cells[static_cast<size_t>(row) * columns + column]; }
};

// The block showing the same picture with ink and paper swapped, 0 for a glyph without one. A
// space has none: a full block of its colour would show the paper left from an earlier cell
// between rows in fonts whose block does not fill the cell.
char32_t swapped_block(char32_t glyph);

// The graphics modes in cells scaled to fit with the 4:3 picture kept (a cell is taken to be
// twice as tall as wide): in UTF-8 with colour, 640x480 as quadrant blocks of two colours each
// and 320x200 as upper-half blocks; otherwise one colour a cell, in monochrome as ASCII shading.
// With unchanged_since, grid holds the cells drawn at that cursor's last look of the same mode,
// size and palette, and only the rows of cells that show a row the record of changes marks
// since then are drawn again.
void draw_graphics_cells(Grid& grid, const TerminalCaps& caps,
                         const ChangeCursor* unchanged_since = nullptr);
// The text mode as text in its colours, the characters as the terminal's charset can show them.
// A grid smaller than 80x25 gets a one-line notice of the size needed instead. With
// unchanged_since, as for draw_graphics_cells.
void draw_text_cells(Grid& grid, const TerminalCaps& caps,
                     const ChangeCursor* unchanged_since = nullptr);
