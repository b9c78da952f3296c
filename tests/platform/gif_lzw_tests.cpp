/*
 * Encodes pixel lists with append_lzw_image, wraps the result in a minimal GIF and reads it back
 * with read_gif. Each case must return its own pixels, and its file must match, byte for byte, the
 * one encoded with fast runs turned off.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "capture/gif_lzw.h"
#include "support/gif_reader.h"
#include "support/temp_dir.h"

namespace {

// A one-image GIF around the encoded data, 640 pixels wide (fewer: one row), with a grey table.
std::vector<uint8_t> one_image_gif(const std::vector<uint8_t>& pixels, int colour_bits,
                                   int fast_run) {
    // GIF stores 16-bit numbers with the low byte first.
    auto word = [](std::vector<uint8_t>& out, size_t value) {
        out.push_back(static_cast<uint8_t>(value));
        out.push_back(static_cast<uint8_t>(value >> 8));
    };
    std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
    // A count that 640 does not divide becomes a single row: 60001 pixels give 60001 by 1, which
    // still fits the 16-bit width.
    size_t width = pixels.size() % 640 == 0 ? 640 : pixels.size();
    size_t height = pixels.size() / width;
    word(gif, width);
    word(gif, height);
    // The low three bits give the table size as a power of two less one, so 4 colour bits give
    // 0xF3 and 16 entries. The loop below must write exactly that many.
    gif.push_back(static_cast<uint8_t>(0xF0 | (colour_bits - 1)));
    gif.insert(gif.end(), {0, 0});
    for (int index = 0; index < 1 << colour_bits; ++index)
        gif.insert(gif.end(), 3, static_cast<uint8_t>(index));
    gif.push_back(0x2C);
    word(gif, 0);
    word(gif, 0);
    word(gif, width);
    word(gif, height);
    gif.push_back(0);
    append_lzw_image(pixels, colour_bits, fast_run, gif);
    gif.push_back(0x3B);
    return gif;
}

std::vector<uint8_t> decoded(const std::vector<uint8_t>& file) {
    TempDir folder;
    auto path = folder / "image.gif";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    Gif gif = read_gif(path);
    // An unreadable file gives an empty list, which matches no case because every case has pixels.
    if (!gif || gif->ImageCount != 1) return {};
    const SavedImage& image = gif->SavedImages[0];
    size_t count = static_cast<size_t>(image.ImageDesc.Width) * image.ImageDesc.Height;
    return {image.RasterBits, image.RasterBits + count};
}

// Random pixels below 1 << bits with runs of `run_index` of up to max_run pixels between them.
std::vector<uint8_t> pixels_with_runs(size_t count, int bits, int run_index, int max_run) {
    // The seed depends only on the arguments, so every run tests the same pixels.
    std::mt19937 random(static_cast<unsigned>(count + bits));
    std::vector<uint8_t> pixels;
    while (pixels.size() < count) {
        pixels.push_back(static_cast<uint8_t>(random() % (1u << bits)));
        // The check also prevents a remainder by zero. A run has 0 to max_run - 1 pixels, and the
        // last may overshoot count, hence the resize.
        if (max_run > 0)
            pixels.insert(pixels.end(), random() % max_run, static_cast<uint8_t>(run_index));
    }
    pixels.resize(count);
    return pixels;
}

// fast_run is the pixel value whose runs take the fast path, or -1 for none.
struct Case {
    const char* what;
    int bits;
    int fast_run;
    std::vector<uint8_t> pixels;
};

// Each case decodes to its pixels, and the fast runs give the codes a pixel-by-pixel parse
// gives.
TEST(GifLzwTest, DecodesToThePixelsAndRunsGiveThePlainParse) {
    const Case cases[] = {
        {"one pixel", 4, 3, {3}},
        {"random bytes, the table filled and cleared many times", 8, -1,
         pixels_with_runs(640 * 320, 8, 0, 0)},
        {"two colours: the smallest code size", 1, 1, pixels_with_runs(640 * 80, 1, 1, 40)},
        {"long runs across table clears", 4, 3, pixels_with_runs(640 * 480, 4, 3, 5000)},
        {"short runs, shorter than the run strings known", 8, 200,
         pixels_with_runs(640 * 160, 8, 200, 6)},
        {"a whole unchanged 640x480 screen", 4, 0, std::vector<uint8_t>(640 * 480, 0)},
        {"a run that starts the image", 8, 7,
         [] {
             std::vector<uint8_t> pixels(60000, 7);
             pixels.push_back(1);
             return pixels;
         }()},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = one_image_gif(c.pixels, c.bits, c.fast_run);
        EXPECT_EQ(decoded(file), c.pixels) << c.what;
        // Different codes can decode to the same pixels, so the decoding check alone would not
        // notice a fast run that splits its strings differently.
        EXPECT_EQ(file, one_image_gif(c.pixels, c.bits, -1)) << c.what;
    }
}

}  // namespace
