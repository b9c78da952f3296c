#include "hosts/terminal/terminal_sixel.h"

#include <algorithm>

#include "platform/numbers.h"

namespace {

// A colour channel as the percentage sixel colour registers take.
int percent(uint32_t channel) { return static_cast<int>(round_even(channel * 100 / 255.0)); }

constexpr int sixel_rows = 6;

// Columns of a band that are alike, from start on: for each colour in them, the sixel that
// sets its pixels.
struct ColumnRun {
    int start = 0;
    int count = 0;
    int colours = 0;
    std::array<uint8_t, sixel_rows> colour{};
    std::array<uint8_t, sixel_rows> sixel{};
    uint8_t sixel_of(uint8_t index) const {
        for (int i = 0; i < colours; ++i)
            if (colour[i] == index) return sixel[i];
        return 0;
    }
};

// A band's columns split where a column differs from the one before: a picture of few colours
// has few runs however wide it is, and each colour's line is coded by runs, not by pixels.
// Columns are counted from the part's left edge; the runs are appended to runs.
void split_band(const SixelFrame& frame, const PixelRect& part, int top, int rows,
                std::vector<ColumnRun>& runs) {
    const uint8_t* row[sixel_rows];
    for (int dy = 0; dy < rows; ++dy)
        row[dy] = &frame.indices[static_cast<size_t>(top + dy) * frame.width + part.x];
    // A column's indices in one number, to compare columns with one compare.
    auto column = [&](int x) {
        uint64_t indices = 0;
        for (int dy = 0; dy < rows; ++dy) indices |= uint64_t{row[dy][x]} << (8 * dy);
        return indices;
    };
    for (int x = 0; x < part.width;) {
        ColumnRun run{x};
        for (int dy = 0; dy < rows; ++dy) {
            int i = 0;
            while (i < run.colours && run.colour[i] != row[dy][x]) ++i;
            if (i == run.colours) run.colour[run.colours++] = row[dy][x];
            run.sixel[i] |= static_cast<uint8_t>(1 << dy);
        }
        int end = x + 1;
        for (uint64_t indices = column(x); end < part.width && column(end) == indices;) ++end;
        run.count = end - x;
        runs.push_back(run);
        x = end;
    }
}

void append_repeated(std::string& out, uint8_t sixel, int count) {
    char character = static_cast<char>(63 + sixel);
    if (count > 3)
        out += "!" + std::to_string(count) + character;
    else
        out.append(static_cast<size_t>(count), character);
}

// One colour's line of sixels in the band, run-length coded from the band's left edge to the
// last run holding the colour: empty sixels at the end are left out.
void append_colour_line(std::string& out, const ColumnRun* runs, uint8_t index, size_t first_run,
                        size_t last_run) {
    uint8_t sixel = 0;
    int count = runs[first_run].start;
    for (size_t r = first_run; r <= last_run; ++r) {
        uint8_t next = runs[r].sixel_of(index);
        if (next != sixel && count > 0) append_repeated(out, sixel, count);
        if (next != sixel) count = 0;
        sixel = next;
        count += runs[r].count;
    }
    append_repeated(out, sixel, count);
}

// Each colour of the band's runs, in the order of their indices, as one line of the band.
void append_band(std::string& out, const ColumnRun* runs, size_t run_count) {
    std::array<size_t, 256> first_run, last_run;
    std::array<bool, 256> in_band{};
    std::vector<uint8_t> colours;
    for (size_t r = 0; r < run_count; ++r) {
        for (int i = 0; i < runs[r].colours; ++i) {
            uint8_t index = runs[r].colour[i];
            if (!in_band[index]) first_run[index] = r, colours.push_back(index);
            in_band[index] = true;
            last_run[index] = r;
        }
    }
    std::sort(colours.begin(), colours.end());
    for (uint8_t index : colours) {
        if (index != colours.front()) out += "$";  // back to the band's start for the next colour
        out += "#" + std::to_string(index);
        append_colour_line(out, runs, index, first_run[index], last_run[index]);
    }
}

}  // namespace

void append_sixel(std::string& out, const SixelFrame& frame, const PixelRect& part) {
    // P2 = 1: pixels no sixel sets keep what is under them. Raster attributes: 1:1 pixels.
    out += "\x1bP0;1;0q\"1;1;" + std::to_string(part.width) + ";" + std::to_string(part.height);
    std::vector<ColumnRun> runs;
    std::vector<size_t> band_ends;
    for (int band = part.y; band < part.y + part.height; band += sixel_rows) {
        split_band(frame, part, band, std::min(sixel_rows, part.y + part.height - band), runs);
        band_ends.push_back(runs.size());
    }
    bool used[256] = {};
    for (const ColumnRun& run : runs)
        for (int i = 0; i < run.colours; ++i) used[run.colour[i]] = true;
    for (int index = 0; index < 256; ++index) {
        if (!used[index]) continue;
        uint32_t rgb = frame.colours[index];
        out += "#" + std::to_string(index) + ";2;" + std::to_string(percent(rgb >> 16)) + ";" +
               std::to_string(percent(rgb >> 8 & 0xFF)) + ";" + std::to_string(percent(rgb & 0xFF));
    }
    for (size_t band = 0, begin = 0; band < band_ends.size(); begin = band_ends[band++]) {
        if (band > 0) out += "-";  // the next band of six rows
        append_band(out, &runs[begin], band_ends[band] - begin);
    }
    out += "\x1b\\";
}
