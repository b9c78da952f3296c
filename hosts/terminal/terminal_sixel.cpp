/*
 * Scales the graphics screen into a SixelFrame and encodes a span of its rows as a sixel image.
 * scale_screen must fill the frame first, as append_sixel reads only the frame and not the live
 * screen. Each image defines the colours its rows use, then goes down in bands of six rows,
 * drawing a band once per colour, one pass over another.
 */
#include "hosts/terminal/terminal_sixel.h"

#include "platform/machine.h"
#include "platform/numbers.h"
#include "platform/picture.h"

namespace {

// A colour channel as the percentage sixel colour registers take.
int percent(uint32_t channel) { return static_cast<int>(round_even(channel * 100 / 255.0)); }

// One colour's row of sixels (6 pixels high), run-length coded.
// Empty sixels at the end are left out.
void append_runs(std::string& out, const std::vector<uint8_t>& sixels) {
    size_t at = 0;
    while (at < sixels.size()) {
        size_t end = at;
        while (end < sixels.size() && sixels[end] == sixels[at]) ++end;
        if (sixels[at] == 0 && end == sixels.size()) return;
        // A sixel's six bits are offset by 63 to a printable character: the top two pixels set are
        // 1 + 2 = 3, which gives 66, the letter B.
        char sixel = static_cast<char>(63 + sixels[at]);
        size_t count = end - at;
        // A repeat takes at least three characters, as in !4B, so runs of up to three are no
        // longer when written out.
        if (count > 3)
            out += "!" + std::to_string(count) + sixel;
        else
            out.append(count, sixel);
        at = end;
    }
}

}  // namespace

void scale_screen(SixelFrame& frame, int width, int height) {
    frame.width = width;
    frame.height = height;
    frame.indices.resize(static_cast<size_t>(width) * height);
    for (int index = 0; index < 256; ++index) frame.colours[index] = palette_rgb(index);
    for (int y = 0; y < height; ++y) {
        const uint8_t* source =
            &machine.pixels[static_cast<size_t>(y * machine.height / height) * machine.width];
        uint8_t* row = &frame.indices[static_cast<size_t>(y) * width];
        // Integer division picks the source column: from 320 to 640 wide, x = 5 reads column 2.
        for (int x = 0; x < width; ++x) row[x] = source[x * machine.width / width];
    }
}

void append_sixel(std::string& out, const SixelFrame& frame, int first_row, int row_count) {
    // P2 = 1: pixels no sixel sets keep what is under them. Raster attributes: 1:1 pixels.
    out += "\x1bP0;1;0q\"1;1;" + std::to_string(frame.width) + ";" + std::to_string(row_count);
    // Only colours found in these rows get a register definition, which keeps the output short.
    bool used[256] = {};
    for (int y = first_row; y < first_row + row_count; ++y)
        for (int x = 0; x < frame.width; ++x)
            used[frame.indices[static_cast<size_t>(y) * frame.width + x]] = true;
    for (int index = 0; index < 256; ++index) {
        if (!used[index]) continue;
        uint32_t rgb = frame.colours[index];
        out += "#" + std::to_string(index) + ";2;" + std::to_string(percent(rgb >> 16)) + ";" +
               std::to_string(percent(rgb >> 8 & 0xFF)) + ";" + std::to_string(percent(rgb & 0xFF));
    }
    std::vector<std::vector<uint8_t>> bands(256);
    for (int band = first_row; band < first_row + row_count; band += 6) {
        if (band != first_row) out += "-";  // the next band of six rows
        bool in_band[256] = {};
        // The last band can have fewer than six rows; its missing rows stay unset.
        int band_rows = std::min(6, first_row + row_count - band);
        for (int dy = 0; dy < band_rows; ++dy) {
            const uint8_t* row = &frame.indices[static_cast<size_t>(band + dy) * frame.width];
            for (int x = 0; x < frame.width; ++x) {
                std::vector<uint8_t>& sixels = bands[row[x]];
                // The buffers are reused from band to band, so a colour's first pixel in a band
                // wipes what an earlier band left. Colours absent from the band cost nothing.
                if (!in_band[row[x]]) sixels.assign(static_cast<size_t>(frame.width), 0);
                in_band[row[x]] = true;
                // Bit 0 is the top pixel of the six.
                sixels[x] |= static_cast<uint8_t>(1 << dy);
            }
        }
        bool first = true;
        for (int index = 0; index < 256; ++index) {
            if (!in_band[index]) continue;
            if (!first) out += "$";  // back to the band's start for the next colour
            first = false;
            out += "#" + std::to_string(index);
            append_runs(out, bands[index]);
        }
    }
    out += "\x1b\\";
}
