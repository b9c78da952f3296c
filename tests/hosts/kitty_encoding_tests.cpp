// The kitty graphics commands of the terminal host on small pictures: the image's id on every
// command, the keys of each chunk, chunks of 4096 bytes of base64, and pixels that arrive as
// the picture has them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_kitty.h"
#include "kitty_canvas.h"

namespace {

// A width x height screen of indices that zlib cannot shrink much, and a colour for each index.
struct Fixture {
    int width, height;
    std::vector<uint8_t> indices;
    std::array<uint32_t, 256> colours{};
    Fixture(int w, int h) : width(w), height(h), indices(static_cast<size_t>(w) * h) {
        uint32_t state = 12345;
        for (uint8_t& index : indices)
            index = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 24);
        for (int i = 0; i < 256; ++i) colours[i] = static_cast<uint32_t>(i * 0x010305);
    }
    PictureSource source(int scale) const { return {indices.data(), width, scale, &colours}; }
    // The RGB of the picture's pixel (x, y) at scale, as the terminal should show it.
    std::array<uint8_t, 3> rgb(int x, int y, int scale) const {
        uint32_t c = colours[indices[static_cast<size_t>(y / scale) * width + x / scale]];
        return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                static_cast<uint8_t>(c)};
    }
};

std::array<uint8_t, 3> canvas_rgb(const KittyCanvas& canvas, int x, int y) {
    size_t at = (static_cast<size_t>(y) * canvas.width + x) * 3;
    return {canvas.pixels()[at], canvas.pixels()[at + 1], canvas.pixels()[at + 2]};
}

// The whole picture, at one and two screen pixels a pixel, is one command in chunks, its keys
// on the first and only m and q on the others; the pixels are the picture's.
TEST(KittyEncoding, AWholePictureIsOneImageInChunksOf4096) {
    Fixture screen(160, 120);
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        KittyImage image;
        std::string out;
        image.append_whole(out, screen.source(scale), 160 * scale, 120 * scale);
        KittyCanvas canvas;
        std::vector<KittyCommand> commands = canvas.feed(out);
        EXPECT_EQ(canvas.fault, "");
        ASSERT_EQ(commands.size(), 1u);
        const KittyCommand& whole = commands[0];
        EXPECT_EQ(whole.text("a"), "T");
        EXPECT_EQ(whole.key("i"), kitty_image_id);
        EXPECT_EQ(whole.key("p"), 1);
        EXPECT_EQ(whole.text("o"), "z");
        EXPECT_EQ(whole.key("C"), 1);  // the cursor stays
        EXPECT_EQ(whole.key("q"), 2);  // no answer to read as keys
        EXPECT_EQ(whole.key("m"), 1);
        ASSERT_GT(whole.more_keys.size(), 2u);  // 57600 bytes of noise take several chunks
        for (size_t i = 0; i + 1 < whole.more_keys.size(); ++i)
            EXPECT_EQ(whole.more_keys[i], "q=2,m=1");
        EXPECT_EQ(whole.more_keys.back(), "q=2,m=0");
        ASSERT_EQ(canvas.width, 160 * scale);
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
                ASSERT_EQ(canvas_rgb(canvas, x, y), screen.rgb(x, y, scale)) << x << "," << y;
    }
}

// A part, starting inside a screen pixel at scale 3, is written over the image where it is:
// every chunk names the image and its frame, and the pixels around the part stay.
TEST(KittyEncoding, APatchWritesItsPartInPlace) {
    Fixture before(100, 80), after(100, 80);
    for (uint8_t& index : after.indices) index ^= 0x55;
    KittyImage image;
    std::string out;
    image.append_whole(out, before.source(3), 300, 240);
    PixelRect part{31, 20, 200, 100};
    image.append_patch(out, after.source(3), part);
    KittyCanvas canvas;
    std::vector<KittyCommand> commands = canvas.feed(out);
    EXPECT_EQ(canvas.fault, "");
    ASSERT_EQ(commands.size(), 2u);
    const KittyCommand& patch = commands[1];
    EXPECT_EQ(patch.text("a"), "f");
    EXPECT_EQ(patch.key("r"), 1);  // the image itself, not a new frame
    EXPECT_EQ(patch.key("i"), kitty_image_id);
    EXPECT_EQ(patch.key("X"), 1);  // its pixels replace those under them
    EXPECT_EQ(patch.key("x"), 31);
    EXPECT_EQ(patch.key("y"), 20);
    EXPECT_EQ(patch.key("s"), 200);
    EXPECT_EQ(patch.key("v"), 100);
    ASSERT_FALSE(patch.more_keys.empty());
    for (const std::string& keys : patch.more_keys)
        EXPECT_TRUE(keys.starts_with("a=f,i=" + std::to_string(kitty_image_id) + ",r=1,q=2,m="))
            << keys;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 300; ++x) {
            bool inside =
                x >= part.x && x < part.x + part.width && y >= part.y && y < part.y + part.height;
            ASSERT_EQ(canvas_rgb(canvas, x, y), (inside ? after : before).rgb(x, y, 3))
                << x << "," << y;
        }
}

}  // namespace
