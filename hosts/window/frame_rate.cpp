/*
 * Turns a tally of shown frames into a rate about once a second and paints it as a text box in the
 * target's bottom-left corner. take_rate() divides the tally by the time measured and clears it;
 * draw() paints the text kept from then, so it can run for each picture.
 */
#include "hosts/window/frame_rate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "platform/font.h"
#include "platform/picture.h"

namespace {

constexpr int glyph_height = 16;
constexpr int padding = 2;  // box pixels around the text, before scaling
constexpr uint32_t ink = 0xFFFFFF, paper = 0x000000;

// "FPS: 59.9", the rate rounded to tenths, written without the locale.
std::string rate_text(int frames, double seconds) {
    // 60 frames in 1.002 seconds give 598.8, rounded to 599 tenths: "59.9". The caller passes at
    // least one second, never zero.
    auto tenths = static_cast<long long>(std::nearbyint(frames * 10 / seconds));
    return "FPS: " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

bool inked(const std::string& text, int x, int y) {
    // The left padding gives negative x, which division would round towards zero, into the first
    // character.
    if (x < 0 || y < 0 || y >= glyph_height) return false;
    size_t character = static_cast<size_t>(x / glyph_width);
    if (character >= text.size()) return false;
    const uint8_t* rows = glyph_rows(static_cast<uint8_t>(text[character]), glyph_height);
    return (rows[y] & (0x80 >> (x % glyph_width))) != 0;
}

}  // namespace

bool FrameRateCounter::take_rate(Steady::time_point now) {
    if (!started) {
        started = true;
        counted_since = now;
        return false;
    }
    std::chrono::duration<double> elapsed = now - counted_since;
    if (elapsed.count() < 1) return false;
    text = rate_text(frames, elapsed.count());
    frames = 0;
    counted_since = now;
    return true;
}

PixelRect FrameRateCounter::draw(const PixelTarget& target) {
    if (text.empty()) return {};
    box_characters = std::max(box_characters, static_cast<int>(text.size()));
    int scale = std::max(1, target.height / four_three_height);
    int width = std::min(target.width, (box_characters * glyph_width + 2 * padding) * scale);
    int height = std::min(target.height, (glyph_height + 2 * padding) * scale);
    PixelRect box{0, target.height - height, width, height};
    for (int y = 0; y < height; ++y) {
        // The pitch counts bytes, not pixels, so the row is found through a char pointer.
        auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(target.pixels) +
                                                static_cast<ptrdiff_t>(box.y + y) * target.pitch);
        for (int x = 0; x < width; ++x)
            row[x] = inked(text, x / scale - padding, y / scale - padding) ? ink : paper;
    }
    return box;
}
