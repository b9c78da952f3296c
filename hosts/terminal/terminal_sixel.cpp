#include "hosts/terminal/terminal_sixel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/numbers.h"

namespace {

// A colour channel as the percentage sixel colour registers take.
int percent(uint32_t channel) { return static_cast<int>(round_even(channel * 100 / 255.0)); }

constexpr int sixel_rows = 6;
constexpr int digits_room = 11;  // an int's digits and sign

// Columns of a band that are alike, from start on: for each colour in them, the sixel that
// sets its pixels.
struct ColumnRun {
    int start = 0;
    int count = 0;
    int colours = 0;
    std::array<uint8_t, sixel_rows> colour{};
    std::array<uint8_t, sixel_rows> sixel{};
};

// Columns [left, right) of a band, in picture columns, and the rows of the band drawn in them.
struct BandSpan {
    int left = 0;
    int right = 0;
    uint8_t drawn = 0;
};

// One colour's sixel in one run of a band.
struct RunSixel {
    uint32_t run;
    uint8_t sixel;
};

// The colours of a band, each with its sixels in the order of the runs: the colours in the
// order of their indices, so that the band's lines are written in one pass.
struct BandColours {
    std::array<uint64_t, 4> present;  // a bit for each index in the band
    // For each index present: where its sixels end in sixels, and how many there are.
    std::array<uint32_t, 256> end;
    std::array<uint32_t, 256> count;
    std::vector<RunSixel> sixels;
};

// The first column after x whose indices differ from the column before it, or width: eight
// columns of all the band's rows compared at a time.
int run_end(const uint8_t* const* row, int rows, int x, int width) {
    static_assert(std::endian::native == std::endian::little, "the first column, lowest byte");
    int end = x + 1;
    for (; end + 8 <= width; end += 8) {
        uint64_t differ = 0;
        for (int dy = 0; dy < rows; ++dy) {
            uint64_t now, before;
            std::memcpy(&now, row[dy] + end, sizeof now);
            std::memcpy(&before, row[dy] + end - 1, sizeof before);
            differ |= now ^ before;
        }
        if (differ != 0) return end + std::countr_zero(differ) / 8;
    }
    for (; end < width; ++end)
        for (int dy = 0; dy < rows; ++dy)
            if (row[dy][end] != row[dy][end - 1]) return end;
    return width;
}

// A band's columns split where a column differs from the one before: a picture of few colours
// has few runs however wide it is, and each colour's line is coded by runs, not by pixels.
// Only the band's rows in drawn (a bit for each, the top one lowest) of the picture columns
// [left, right) are coded. Columns of the source are compared, each scale picture columns
// wide; the runs are counted in picture columns from the image's left edge and appended to
// runs.
void split_band(const PictureSource& source, const BandSpan& span, int image_left, int top,
                int rows, std::vector<ColumnRun>& runs) {
    const uint8_t* row[sixel_rows];
    const uint8_t* distinct[sixel_rows];  // the band's source rows, each once
    int distinct_rows = 0;
    for (int dy = 0; dy < rows; ++dy) {
        row[dy] = source.indices + static_cast<size_t>((top + dy) / source.scale) * source.width;
        if (distinct_rows == 0 || distinct[distinct_rows - 1] != row[dy])
            distinct[distinct_rows++] = row[dy];
    }
    int last = (span.right - 1) / source.scale + 1;
    for (int column = span.left / source.scale; column < last;) {
        ColumnRun run{std::max(column * source.scale, span.left) - image_left};
        for (int dy = 0; dy < rows; ++dy) {
            if (!(span.drawn >> dy & 1)) continue;
            int i = 0;
            while (i < run.colours && run.colour[i] != row[dy][column]) ++i;
            if (i == run.colours) run.colour[run.colours++] = row[dy][column];
            run.sixel[i] |= static_cast<uint8_t>(1 << dy);
        }
        int end = run_end(distinct, distinct_rows, column, last);
        run.count = std::min(end * source.scale, span.right) - image_left - run.start;
        runs.push_back(run);
        column = end;
    }
}

// The columns of a band that the parts cover, left to right, each span with the rows of the
// band it draws; spans that touch and draw the same rows are one.
struct BandSpans {
    std::vector<BandSpan> parts;  // the parts that reach into the band
    std::vector<int> edges;       // their left and right edges, sorted, each once
    std::vector<BandSpan> spans;

    void find(std::span<const PixelRect> all_parts, int top, int rows) {
        parts.clear(), edges.clear(), spans.clear();
        for (const PixelRect& part : all_parts) {
            int first = std::max(part.y - top, 0), end = std::min(part.y + part.height - top, rows);
            if (first >= end) continue;
            parts.push_back(
                {part.x, part.x + part.width, static_cast<uint8_t>((1 << end) - (1 << first))});
            edges.push_back(part.x);
            edges.push_back(part.x + part.width);
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        for (size_t e = 0; e + 1 < edges.size(); ++e) {
            uint8_t drawn = 0;
            for (const BandSpan& part : parts)
                if (part.left <= edges[e] && part.right >= edges[e + 1]) drawn |= part.drawn;
            if (drawn == 0) continue;
            if (!spans.empty() && spans.back().right == edges[e] && spans.back().drawn == drawn)
                spans.back().right = edges[e + 1];
            else
                spans.push_back({edges[e], edges[e + 1], drawn});
        }
    }
};

// Calls visit(index) for each index of present, smallest first.
template <typename Visit>
void for_each_index(const std::array<uint64_t, 4>& present, Visit visit) {
    for (int word = 0; word < 4; ++word)
        for (uint64_t bits = present[word]; bits != 0; bits &= bits - 1)
            visit(word * 64 + std::countr_zero(bits));
}

// Sorts the sixels of the band's runs by colour, keeping the order of the runs in each colour.
void gather_colours(const ColumnRun* runs, size_t run_count, BandColours& band) {
    band.present = {};
    size_t total = 0;
    for (size_t r = 0; r < run_count; ++r) {
        for (int i = 0; i < runs[r].colours; ++i) {
            uint8_t index = runs[r].colour[i];
            uint64_t bit = uint64_t{1} << (index % 64);
            if (!(band.present[index / 64] & bit)) band.count[index] = 0;
            band.present[index / 64] |= bit;
            ++band.count[index];
        }
        total += static_cast<size_t>(runs[r].colours);
    }
    uint32_t at = 0;
    for_each_index(band.present, [&](int index) {
        band.end[index] = at;  // where the first goes: placing them moves it to their end
        at += band.count[index];
    });
    band.sixels.resize(total);
    for (size_t r = 0; r < run_count; ++r)
        for (int i = 0; i < runs[r].colours; ++i)
            band.sixels[band.end[runs[r].colour[i]]++] = {static_cast<uint32_t>(r),
                                                          runs[r].sixel[i]};
}

char* put_number(char* at, int number) { return std::to_chars(at, at + digits_room, number).ptr; }

// count columns of one sixel: run-length coded where that is shorter.
char* put_repeated(char* at, uint8_t sixel, int count) {
    char character = static_cast<char>(63 + sixel);
    if (count <= 3) return std::fill_n(at, count, character);
    *at++ = '!';
    at = put_number(at, count);
    *at++ = character;
    return at;
}
constexpr size_t repeated_room = digits_room + 2;

// One colour's line of sixels in the band, run-length coded from the band's left edge to the
// last run holding the colour: empty sixels at the end are left out.
char* put_colour_line(char* at, const ColumnRun* runs, const RunSixel* first,
                      const RunSixel* last) {
    uint8_t sixel = 0;
    int count = runs[first->run].start, next_column = count;
    for (const RunSixel* s = first; s != last; ++s) {
        const ColumnRun& run = runs[s->run];
        if (run.start != next_column) {  // columns without the colour: empty sixels
            at = put_repeated(at, sixel, count);
            sixel = 0, count = run.start - next_column;
        }
        if (s->sixel != sixel) {
            if (count > 0) at = put_repeated(at, sixel, count);
            sixel = s->sixel, count = 0;
        }
        count += run.count;
        next_column = run.start + run.count;
    }
    return put_repeated(at, sixel, count);
}

// Each colour of the band's runs, in the order of their indices, as one line of the band. The
// text is written into room made for the longest it can be, then cut to what was written.
void append_band(std::string& out, const ColumnRun* runs, size_t run_count, BandColours& band) {
    gather_colours(runs, run_count, band);
    size_t written = out.size();
    // Each sixel of a colour may end a repeat before it and after it; each colour a header.
    out.resize(written + band.sixels.size() * 2 * repeated_room +
               static_cast<size_t>(std::popcount(band.present[0]) + std::popcount(band.present[1]) +
                                   std::popcount(band.present[2]) +
                                   std::popcount(band.present[3])) *
                   (2 + digits_room + repeated_room));
    char* at = out.data() + written;
    bool first_colour = true;
    for_each_index(band.present, [&](int index) {
        if (!first_colour) *at++ = '$';  // back to the band's start for the next colour
        first_colour = false;
        *at++ = '#';
        at = put_number(at, index);
        const RunSixel* end = band.sixels.data() + band.end[index];
        at = put_colour_line(at, runs, end - band.count[index], end);
    });
    out.resize(static_cast<size_t>(at - out.data()));
}

void append_number(std::string& out, int number) {
    char digits[digits_room];
    out.append(digits, put_number(digits, number));
}

}  // namespace

PixelRect covering_rect(std::span<const PixelRect> parts) {
    if (parts.empty()) return {};
    int left = parts[0].x, top = parts[0].y;
    int right = left + parts[0].width, bottom = top + parts[0].height;
    for (const PixelRect& part : parts) {
        left = std::min(left, part.x), top = std::min(top, part.y);
        right = std::max(right, part.x + part.width);
        bottom = std::max(bottom, part.y + part.height);
    }
    return {left, top, right - left, bottom - top};
}

size_t parts_of_one_image(std::span<const PixelRect> parts) {
    // xterm takes about as long to set up an image as to decode 55 000 of its pixels, drawn or
    // transparent.
    constexpr int64_t image_cost_pixels = 55'000;
    auto area = [](const PixelRect& r) { return int64_t{r.width} * r.height; };
    size_t count = 1;
    PixelRect cover = parts[0];
    for (; count < parts.size(); ++count) {
        PixelRect both = covering_rect(std::array{cover, parts[count]});
        if (area(both) - area(cover) - area(parts[count]) > image_cost_pixels) break;
        cover = both;
    }
    return count;
}

void append_sixel(std::string& out, const PictureSource& source, const PixelRect& part) {
    append_sixel(out, source, {&part, 1});
}

void append_sixel(std::string& out, const ScaledFrame& frame, const PixelRect& part) {
    append_sixel(out, {frame.indices.data(), frame.width, 1, &frame.colours}, {&part, 1});
}

void append_sixel(std::string& out, const PictureSource& source, std::span<const PixelRect> parts) {
    PixelRect image = covering_rect(parts);
    // P2 = 1: pixels no sixel sets keep what is under them. Raster attributes: 1:1 pixels.
    out += "\x1bP0;1;0q\"1;1;";
    append_number(out, image.width);
    out += ';';
    append_number(out, image.height);
    std::vector<ColumnRun> runs;
    std::vector<size_t> band_ends;
    BandSpans spans;
    for (int band = image.y; band < image.y + image.height; band += sixel_rows) {
        int rows = std::min(sixel_rows, image.y + image.height - band);
        spans.find(parts, band, rows);
        for (const BandSpan& span : spans.spans)
            split_band(source, span, image.x, band, rows, runs);
        band_ends.push_back(runs.size());
    }
    std::array<uint64_t, 4> used{};
    for (const ColumnRun& run : runs)
        for (int i = 0; i < run.colours; ++i)
            used[run.colour[i] / 64] |= uint64_t{1} << (run.colour[i] % 64);
    for_each_index(used, [&](int index) {
        uint32_t rgb = (*source.colours)[index];
        out += '#';
        append_number(out, index);
        out += ";2;";
        append_number(out, percent(rgb >> 16));
        out += ';';
        append_number(out, percent(rgb >> 8 & 0xFF));
        out += ';';
        append_number(out, percent(rgb & 0xFF));
    });
    BandColours colours;
    for (size_t band = 0, begin = 0; band < band_ends.size(); begin = band_ends[band++]) {
        if (band > 0) out += '-';  // the next band of six rows
        append_band(out, &runs[begin], band_ends[band] - begin, colours);
    }
    out += "\x1b\\";
}
