// One part of a frame coded as a sixel image, byte for byte: the colour registers, the bands
// of six rows, each colour's line run-length coded, with the empty sixels between a colour's
// columns and none after its last.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_sixel.h"
#include "sixel_canvas.h"

namespace {

// A 14x9 frame of index 99 around a 12x8 part drawn in letters: a = 5, b = 200, c = 17, d = 0,
// e = 255. The top band has long runs and colour 200's gap; the bottom band has two rows.
ScaledFrame lettered_frame() {
    const char* part_rows[] = {
        "aaaaabbaaabb", "aaaaabbaaabb", "aaaaabbaaabb", "aaaaaccaaacc",
        "aaaaaccaaacc", "aaaaaccaaaaa", "dddddddeeeee", "deeeeeeeeeed",
    };
    ScaledFrame frame;
    frame.width = 14;
    frame.height = 9;
    frame.indices.assign(14 * 9, 99);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint8_t indices[] = {5, 200, 17, 0, 255};
            frame.indices[(y + 1) * 14 + x + 1] = indices[part_rows[y][x] - 'a'];
        }
    frame.colours[0] = 0x000000;
    frame.colours[5] = 0xFF8000;
    frame.colours[17] = 0x0A141E;
    frame.colours[200] = 0x808080;
    frame.colours[255] = 0xFFFFFF;
    frame.colours[99] = 0x123456;
    return frame;
}

TEST(SixelEncoding, CodesAPartExactly) {
    std::string out = "before";
    append_sixel(out, lettered_frame(), {1, 1, 12, 8});
    EXPECT_EQ(out,
              "before\x1bP0;1;0q\"1;1;12;8"
              "#0;2;0;0;0#5;2;100;50;0#17;2;4;8;12#200;2;50;50;50#255;2;100;100;100"
              "#5!5~??~~~__$#17!5?ww???WW$#200!5?FF???FF-"
              "#0B!6@!4?A$#255?!6A!4B@"
              "\x1b\\");
}

// A screen coded straight, each pixel scale sixel pixels each way, must give the bytes of the
// same screen scaled into a frame first: parts that start and end inside a screen pixel, runs
// longer than eight columns and a last band of fewer than six rows.
TEST(SixelEncoding, ScaledScreenCodesAsItsScaledFrame) {
    constexpr int screen_width = 29, screen_height = 11;
    std::vector<uint8_t> screen(screen_width * screen_height);
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            screen[y * screen_width + x] =
                static_cast<uint8_t>(x < 12 && y < 5 ? 40 : ((x / 3) * 5 + (y / 2) * 3) % 7 * 31);
    screen[6 * screen_width + 20] = 255;
    for (int scale : {2, 3}) {
        ScaledFrame frame;
        frame.width = screen_width * scale;
        frame.height = screen_height * scale;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                frame.indices.push_back(screen[y / scale * screen_width + x / scale]);
        for (int index = 0; index < 256; ++index)
            frame.colours[index] = static_cast<uint32_t>(index * 0x010305);
        const PictureSource source{screen.data(), screen_width, scale, &frame.colours};
        const PixelRect parts[] = {{0, 0, frame.width, frame.height},
                                   {1, 1, frame.width - 2, 13},
                                   {scale + 1, 4, 23, 6},
                                   {5, 7, 1, 2}};
        for (const PixelRect& part : parts) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", part at " + std::to_string(part.x) +
                         "," + std::to_string(part.y) + " " + std::to_string(part.width) + "x" +
                         std::to_string(part.height));
            std::string scaled, straight;
            append_sixel(scaled, frame, part);
            append_sixel(straight, source, part);
            EXPECT_EQ(straight, scaled);
        }
    }
}

// Parts coded as one image draw each of their pixels as the whole covering rectangle coded
// alone draws it, and leave every other pixel of the rectangle untouched: parts in one band,
// parts whose edges fall inside bands, touching parts, and parts of one colour far apart.
TEST(SixelEncoding, PartsOfOneImageDrawOnlyTheirPixels) {
    ScaledFrame frame = lettered_frame();
    const std::vector<std::vector<PixelRect>> cases = {
        {{1, 1, 3, 2}, {9, 1, 4, 2}},
        {{1, 1, 12, 4}, {2, 5, 3, 4}, {8, 5, 5, 3}},
        {{3, 0, 4, 9}, {7, 2, 2, 7}, {9, 3, 5, 1}},
        {{0, 0, 1, 1}, {13, 8, 1, 1}},
    };
    for (const std::vector<PixelRect>& parts : cases) {
        PixelRect cover = covering_rect(parts);
        SCOPED_TRACE(std::to_string(parts.size()) + " parts, covering " +
                     std::to_string(cover.width) + "x" + std::to_string(cover.height));
        std::string together, whole;
        append_sixel(together, {frame.indices.data(), frame.width, 1, &frame.colours}, parts);
        append_sixel(whole, frame, cover);
        SixelCanvas drawn(2, 1), expected(2, 1);
        EXPECT_EQ(drawn.feed(together), 1);
        expected.feed(whole);
        for (int y = 0; y < cover.height; ++y)
            for (int x = 0; x < cover.width; ++x) {
                bool in_part = false;
                for (const PixelRect& part : parts)
                    in_part |= cover.x + x >= part.x && cover.x + x < part.x + part.width &&
                               cover.y + y >= part.y && cover.y + y < part.y + part.height;
                EXPECT_EQ(drawn.at(x, y), in_part ? expected.at(x, y) : SixelCanvas::untouched)
                    << x << "," << y;
            }
    }
}

// Parts join the image before them while the transparent pixels they add stay fewer than an
// image's cost (55 000 pixels): cells of one strip far apart, strips one under the other, and
// cells at opposite corners of a large picture, which go alone.
TEST(SixelEncoding, PartsJoinAnImageWhileTheyCostLessThanOne) {
    struct Case {
        const char* what;
        std::vector<PixelRect> parts;
        size_t first_image;
    } cases[] = {
        {"one part", {{0, 0, 10, 20}}, 1},
        {"one strip", {{0, 0, 10, 20}, {600, 0, 10, 20}, {1200, 0, 60, 20}}, 3},
        {"strips under each other", {{0, 0, 640, 20}, {0, 20, 640, 20}, {0, 40, 640, 20}}, 3},
        {"a strip far below", {{0, 0, 640, 20}, {0, 20, 640, 20}, {0, 200, 640, 20}}, 2},
        {"opposite corners", {{0, 0, 10, 20}, {1910, 1420, 10, 20}}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(parts_of_one_image(c.parts), c.first_image) << c.what;
}

}  // namespace
