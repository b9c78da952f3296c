#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "capture/gif_lzw.h"
#include "support/gif_reader.h"
#include "support/temp_dir.h"

namespace {

// A grey table of 1 << bits entries; none for 0 bits.
std::vector<uint32_t> grey_table(int bits) {
    std::vector<uint32_t> entries;
    for (uint32_t index = 0; bits > 0 && index < 1u << bits; ++index)
        entries.push_back(index * 0x010101);
    return entries;
}

struct Tables {
    int screen_bits;
    int own_bits;  // 0: the image uses the screen's table
};

// The pixels other than the fast run's as put_lzw_changes takes them, or with `every` all of them
// (those of the fast run then belong to the runs around them).
std::vector<uint32_t> changed_pixels(const std::vector<uint8_t>& pixels, int fast_run,
                                     bool every = false) {
    std::vector<uint32_t> changed;
    for (size_t place = 0; place < pixels.size(); ++place)
        if (every || pixels[place] != fast_run)
            changed.push_back(static_cast<uint32_t>(place) << 8 | pixels[place]);
    return changed;
}

enum class Form { pixels, changes, every_pixel_as_change };

// A one-image GIF around our data, 640 pixels wide (fewer: one row), given to the encoder as all
// its pixels or as those not of the fast run; its bytes, or nothing when the encoder refused the
// pixels.
std::optional<std::string> one_image_gif(const std::filesystem::path& path,
                                         const std::vector<uint8_t>& pixels, Tables tables,
                                         int fast_run, Form form = Form::pixels) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return std::nullopt;
    int width = pixels.size() % 640 == 0 ? 640 : static_cast<int>(pixels.size());
    int height = static_cast<int>(pixels.size()) / width;
    GifFile gif(fd);
    gif.put_screen(width, height, grey_table(tables.screen_bits));
    gif.put_image({0, 0, width, height}, grey_table(tables.own_bits));
    bool written =
        form == Form::pixels
            ? put_lzw_image(gif, pixels, fast_run)
            : put_lzw_changes(gif, pixels.size(),
                              changed_pixels(pixels, fast_run, form == Form::every_pixel_as_change),
                              fast_run);
    gif.finish();
    close(fd);
    if (!written || gif.error() != 0) return std::nullopt;
    return read_whole_file(path);
}

std::vector<uint8_t> decoded(const std::filesystem::path& path) {
    Gif gif = read_gif(path);
    if (!gif || gif->ImageCount != 1) return {};
    const SavedImage& image = gif->SavedImages[0];
    size_t count = static_cast<size_t>(image.ImageDesc.Width) * image.ImageDesc.Height;
    return {image.RasterBits, image.RasterBits + count};
}

// Random pixels below 1 << bits with runs of `run_index` of up to max_run pixels between them.
std::vector<uint8_t> pixels_with_runs(size_t count, int bits, int run_index, int max_run) {
    std::mt19937 random(static_cast<unsigned>(count + bits));
    std::vector<uint8_t> pixels;
    while (pixels.size() < count) {
        pixels.push_back(static_cast<uint8_t>(random() % (1u << bits)));
        if (max_run > 0)
            pixels.insert(pixels.end(), random() % max_run, static_cast<uint8_t>(run_index));
    }
    pixels.resize(count);
    return pixels;
}

std::vector<uint8_t> ending_with(std::vector<uint8_t> pixels, uint8_t last) {
    pixels.push_back(last);
    return pixels;
}

struct Case {
    const char* what;
    Tables tables;
    int fast_run;
    std::vector<uint8_t> pixels;
};

// Each case decodes to its pixels, with the code size giflib wrote for the image's table, and
// the fast runs, looked for or given as the gaps between the other pixels, give the codes a
// pixel-by-pixel parse gives.
TEST(GifLzwTest, DecodesToThePixelsAndRunsGiveThePlainParse) {
    const Case cases[] = {
        {"one pixel", {4, 0}, 3, {3}},
        {"random bytes, the table filled and cleared many times",
         {8, 0},
         -1,
         pixels_with_runs(640 * 320, 8, 0, 0)},
        {"two colours: the smallest code size", {1, 0}, 1, pixels_with_runs(640 * 80, 1, 1, 40)},
        {"long runs across table clears", {4, 0}, 3, pixels_with_runs(640 * 480, 4, 3, 5000)},
        {"short runs, shorter than the run strings known",
         {8, 0},
         200,
         pixels_with_runs(640 * 160, 8, 200, 6)},
        {"a whole unchanged 640x480 screen", {4, 0}, 0, std::vector<uint8_t>(640 * 480, 0)},
        {"a run that starts the image", {8, 0}, 7, ending_with(std::vector<uint8_t>(60000, 7), 1)},
        {"an own table wider than the screen's", {1, 8}, 9, pixels_with_runs(640 * 40, 8, 9, 30)},
        {"an own table narrower than the screen's", {8, 2}, 0, pixels_with_runs(640 * 40, 2, 0, 9)},
    };
    TempDir folder;
    for (const Case& c : cases) {
        std::optional<std::string> file =
            one_image_gif(folder / "runs.gif", c.pixels, c.tables, c.fast_run);
        ASSERT_TRUE(file) << c.what;
        EXPECT_EQ(decoded(folder / "runs.gif"), c.pixels) << c.what;
        EXPECT_EQ(file, one_image_gif(folder / "plain.gif", c.pixels, c.tables, -1)) << c.what;
        if (c.fast_run >= 0) {
            for (Form form : {Form::changes, Form::every_pixel_as_change})
                EXPECT_EQ(file, one_image_gif(folder / "changes.gif", c.pixels, c.tables,
                                              c.fast_run, form))
                    << c.what;
        }
    }
}

// A pixel outside the image's table has no slot in the encoder's table: the image is refused,
// and the next one is encoded from a clean table.
TEST(GifLzwTest, APixelOutsideTheTableIsRefused) {
    const Case cases[] = {
        {"the first pixel", {4, 0}, -1, {16, 1, 2}},
        {"after the table has grown", {4, 0}, -1, ending_with(pixels_with_runs(5000, 4, 0, 0), 16)},
        {"the largest index", {4, 0}, 3, ending_with(pixels_with_runs(5000, 4, 3, 20), 255)},
        {"above two colours, inside the smallest code size", {1, 0}, -1, {0, 1, 2}},
        {"inside the screen's table, outside the image's own", {8, 4}, -1, {1, 2, 200}},
        {"a run of an index outside the table", {4, 0}, 20, {1, 20, 20, 20, 20}},
    };
    TempDir folder;
    std::vector<uint8_t> after = pixels_with_runs(640 * 20, 4, 5, 12);
    for (const Case& c : cases) {
        EXPECT_FALSE(one_image_gif(folder / "bad.gif", c.pixels, c.tables, c.fast_run)) << c.what;
        if (c.fast_run >= 0) {
            EXPECT_FALSE(
                one_image_gif(folder / "bad.gif", c.pixels, c.tables, c.fast_run, Form::changes))
                << c.what;
        }
        ASSERT_TRUE(one_image_gif(folder / "good.gif", after, {4, 0}, 5)) << c.what;
        EXPECT_EQ(decoded(folder / "good.gif"), after) << c.what;
    }
}

}  // namespace
