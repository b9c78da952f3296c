#include "hosts/terminal/terminal_grid.h"

#include <algorithm>
#include <string>

#include "hosts/terminal/terminal_charset.h"
#include "hosts/terminal/terminal_colour.h"
#include "platform/cp866.h"
#include "platform/machine.h"
#include "platform/numbers.h"
#include "platform/picture.h"

namespace {

constexpr char32_t upper_half_block = U'\u2580';
// Darkest to lightest.
constexpr char ascii_shades[] = " .:-=+*#%@";

// The quadrant block whose ink covers the quadrants of mask: 1 upper left, 2 upper right,
// 4 lower left, 8 lower right.
constexpr char32_t quadrant_blocks[16] = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
};

// The largest 4:3 area of the grid, in columns and rows, centred.
struct Area {
    int left = 0, top = 0, columns = 0, rows = 0;
};
Area fit_picture(const Grid& grid) {
    Area area;
    // A cell counts as two units high, so the width limits the picture when columns * 3 <= rows *
    // 8. An 80x40 grid gives 80x30 with 5 rows free above; an 80x25 grid is limited by its height
    // and gives 67x25 with 6 columns free on the left.
    if (grid.columns * 3 <= grid.rows * 2 * 4) {
        area.columns = grid.columns;
        area.rows = static_cast<int>(round_even(grid.columns * 3 / 8.0));
    } else {
        area.rows = grid.rows;
        area.columns = static_cast<int>(round_even(grid.rows * 2 * 4 / 3.0));
    }
    // Rounding can reach zero on a tiny grid (one column gives 3/8 of a row), so at least one cell
    // is kept.
    area.columns = std::max(1, std::min(area.columns, grid.columns));
    area.rows = std::max(1, std::min(area.rows, grid.rows));
    area.left = (grid.columns - area.columns) / 2;
    area.top = (grid.rows - area.rows) / 2;
    return area;
}

// The palette as RGB and as what the terminal is sent for each entry, worked out once a frame.
struct Palette {
    uint32_t rgb[256];
    uint32_t code[256];
    explicit Palette(TerminalColours colours) {
        for (int index = 0; index < 256; ++index) {
            rgb[index] = palette_rgb(index);
            code[index] = terminal_colour(rgb[index], colours);
        }
    }
};

// The palette index of the screen pixel nearest to the centre of sample (x, y) of an across x
// down grid of samples.
struct Sampler {
    int across, down;
    uint8_t at(int x, int y) const {
        int source_x = nearest_source(x, across, machine.width);
        int source_y = nearest_source(y, down, machine.height);
        return machine.pixels[static_cast<size_t>(source_y) * machine.width + source_x];
    }
};

// Two colours for four quadrants (palette indices): the pair of the samples' colours that leaves
// the least error, the ink being the one the upper left takes.
Cell quadrant_cell(const uint8_t (&sample)[4], const Palette& palette) {
    // Most cells have at most two colours: those are shown exactly.
    uint32_t other = sample[0];
    int mask = 0;
    bool two = true;
    for (int q = 0; q < 4; ++q) {
        // While other still equals sample[0], no second colour has been met. Samples 4, 4, 1, 4
        // give mask 1 + 2 + 8 = 11 and other 1: the block without its lower left quadrant, in ink
        // 4 on paper 1.
        if (sample[q] == sample[0]) {
            mask |= 1 << q;
        } else if (other == sample[0] || sample[q] == other) {
            other = sample[q];
        } else {
            two = false;
        }
    }
    // A mask of 15 means a single colour, for which a space is used instead of the full block.
    if (two) return {quadrant_blocks[mask == 15 ? 0 : mask], sample[0], other};
    auto rgb = [&](int q) { return palette.rgb[sample[q]]; };
    int best_error = -1;
    // This stands when the differing indices all have the same RGB value, since every pair is then
    // skipped below.
    Cell best{U' ', sample[0], sample[0]};
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            if (rgb(a) == rgb(b)) continue;
            bool takes_a[4];
            int error = 0;
            for (int q = 0; q < 4; ++q) {
                int to_a = colour_distance(rgb(q), rgb(a)), to_b = colour_distance(rgb(q), rgb(b));
                takes_a[q] = to_a <= to_b;
                error += std::min(to_a, to_b);
            }
            // On equal error the earlier pair is kept.
            if (best_error >= 0 && error >= best_error) continue;
            best_error = error;
            mask = 0;
            // The mask collects the quadrants that side with the upper left, so bit 1 is set
            // whichever colour of the pair that is, and the ink and paper below are ordered to
            // match.
            for (int q = 0; q < 4; ++q)
                if (takes_a[q] == takes_a[0]) mask |= 1 << q;
            best = {quadrant_blocks[mask], takes_a[0] ? sample[a] : sample[b],
                    takes_a[0] ? sample[b] : sample[a]};
        }
    }
    return best;
}

// A cell of palette indices as the terminal is sent it.
Cell coloured(Cell cell, const Palette& palette, TerminalColours colours) {
    // The indices are overwritten by codes here, so a cell must pass through only once: a 24-bit
    // code used as an index would run past the table.
    cell.ink = palette.code[cell.ink];
    cell.paper = palette.code[cell.paper];
    // Monochrome shows a glyph on a light paper in reverse video, so it stays readable.
    if (cell.ink == cell.paper && colours != TerminalColours::mono) cell.glyph = U' ';
    return cell;
}

Cell graphics_cell(const Sampler& sampler, const Palette& palette, int x, int y,
                   const TerminalCaps& caps, bool quadrants) {
    // Each cell takes two samples across and two down, so the sampler must have been made with
    // doubled dimensions in both directions; the half blocks below need only the doubled height.
    if (quadrants) {
        uint8_t sample[4] = {sampler.at(2 * x, 2 * y), sampler.at(2 * x + 1, 2 * y),
                             sampler.at(2 * x, 2 * y + 1), sampler.at(2 * x + 1, 2 * y + 1)};
        return coloured(quadrant_cell(sample, palette), palette, caps.colours);
    }
    if (caps.utf8 && caps.colours != TerminalColours::mono) {
        uint8_t upper = sampler.at(x, 2 * y), lower = sampler.at(x, 2 * y + 1);
        return coloured({upper_half_block, upper, lower}, palette, caps.colours);
    }
    uint8_t index = sampler.at(x, y);
    if (caps.colours != TerminalColours::mono)
        return coloured({U' ', index, index}, palette, caps.colours);
    // Luma 0 to 255 is spread over the ten shades: 128 gives 1280 / 256 = 5, a plus sign, and 255
    // gives 9, the last one.
    return {static_cast<char32_t>(ascii_shades[luma(palette.rgb[index]) * 10 / 256]), 0, 0};
}

void draw_notice(Grid& grid, const std::string& text, TerminalColours colours) {
    uint32_t ink = terminal_colour(palette_rgb(7), colours);
    uint32_t paper = terminal_colour(0, colours);
    for (Cell& cell : grid.cells) cell = {U' ', paper, paper};
    // Text longer than the row is cut off at the right edge.
    for (int column = 0; column < grid.columns && column < static_cast<int>(text.size()); ++column)
        grid.at(0, column) = {static_cast<char32_t>(text[column]), ink, paper};
}

}  // namespace

char32_t swapped_block(char32_t glyph) {
    for (int mask = 1; mask < 15; ++mask)
        if (quadrant_blocks[mask] == glyph) return quadrant_blocks[15 - mask];
    return 0;
}

void draw_graphics_cells(Grid& grid, const TerminalCaps& caps,
                         const ChangeCursor* unchanged_since) {
    Area area = fit_picture(grid);
    bool quadrants = caps.utf8 && caps.colours != TerminalColours::mono &&
                     machine.mode == ScreenMode::graphics_640x480;
    bool halves = caps.utf8 && caps.colours != TerminalColours::mono;
    int across = quadrants ? 2 : 1, down = halves ? 2 : 1;
    Sampler sampler{area.columns * across, area.rows * down};
    Palette palette(caps.colours);
    uint32_t black = terminal_colour(0, caps.colours);
    if (!unchanged_since)
        for (Cell& cell : grid.cells) cell = {U' ', black, black};
    // A row of cells shows the screen rows its samples fall on.
    auto shows_change = [&](int row) {
        for (int y = row * down; y < (row + 1) * down; ++y)
            if (row_changed(*unchanged_since, nearest_source(y, sampler.down, machine.height)))
                return true;
        return false;
    };
    for (int row = 0; row < area.rows; ++row) {
        if (unchanged_since && !shows_change(row)) continue;
        for (int x = 0; x < area.columns; ++x)
            grid.at(area.top + row, area.left + x) =
                graphics_cell(sampler, palette, x, row, caps, quadrants);
    }
}

void draw_text_cells(Grid& grid, const TerminalCaps& caps, const ChangeCursor* unchanged_since) {
    if (grid.columns < machine.text_columns || grid.rows < machine.text_rows) {
        draw_notice(grid,
                    "Needs a terminal of " + std::to_string(machine.text_columns) + "x" +
                        std::to_string(machine.text_rows) + " (now " +
                        std::to_string(grid.columns) + "x" + std::to_string(grid.rows) + ")",
                    caps.colours);
        return;
    }
    Palette palette(caps.colours);
    uint32_t black = terminal_colour(0, caps.colours);
    if (!unchanged_since)
        for (Cell& cell : grid.cells) cell = {U' ', black, black};
    for (int row = 0; row < machine.text_rows; ++row) {
        // A text row takes two bands of the record's rows.
        static_assert(text_row_pixels == 2 * change_band_rows);
        int top = row * text_row_pixels;
        if (unchanged_since && !row_changed(*unchanged_since, top) &&
            !row_changed(*unchanged_since, top + change_band_rows))
            continue;
        for (int column = 0; column < machine.text_columns; ++column) {
            const TextCell& source = text_cell(row + 1, column + 1);
            char32_t glyph = cp866_to_unicode(source.character);
            if (glyph < 0x20 || glyph == 0x7F) glyph = U' ';
            if (!caps.utf8) glyph = static_cast<unsigned char>(ascii_stand_in(glyph));
            uint32_t paper = background_of(source.attribute);
            uint32_t ink = glyph == U' ' ? paper : foreground_of(source.attribute);
            grid.at(row, column) = coloured({glyph, ink, paper}, palette, caps.colours);
        }
    }
}
