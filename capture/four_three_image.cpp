// Frame images stretched to 640x480 as the window shows the picture, by nearest neighbour.
#include <vector>

#include "capture/frame_image.h"

namespace {

// The rectangle of the 640x480 frame that shows the rectangle of a width x height picture.
PixelRect stretched_rect(const PixelRect& rect, int width, int height) {
    auto x = [&](int source) { return first_position(source, four_three_width, width); };
    auto y = [&](int source) { return first_position(source, four_three_height, height); };
    return {x(rect.x), y(rect.y), x(rect.x + rect.width) - x(rect.x),
            y(rect.y + rect.height) - y(rect.y)};
}

// The first position of the 640 or 480 of the frame that shows each source from `first` on, to
// one past `count` of them, counted from the first's.
std::vector<int> first_positions(int first, int count, int positions, int sources) {
    std::vector<int> starts(static_cast<size_t>(count) + 1);
    for (int source = 0; source <= count; ++source)
        starts[source] = first_position(first + source, positions, sources) -
                         first_position(first, positions, sources);
    return starts;
}

// The pixels of the image stretched, by nearest neighbour.
void stretch_pixels(const FrameImage& image, int width, int height, FrameImage& stretched) {
    const PixelRect& from = image.rect;
    const PixelRect& rect = stretched.rect;
    stretched.pixels.resize(static_cast<size_t>(rect.width) * rect.height);
    stretch_part_to_four_three({image.pixels.data(), from.width, from.x, from.y, width, height},
                               rect, stretched.pixels.data());
}

// The changed pixels of the image stretched: each becomes the block of positions that show it,
// row by row so that the places stay in order. The entries are written into room for the most
// positions a pixel can take, then cut to those written; the room is not cleared first, so that
// sizing it zeroes only entries past its last size.
void stretch_changes(const FrameImage& image, int width, int height, FrameImage& stretched) {
    const PixelRect& from = image.rect;
    const PixelRect& rect = stretched.rect;
    std::vector<int> columns = first_positions(from.x, from.width, four_three_width, width);
    std::vector<int> rows = first_positions(from.y, from.height, four_three_height, height);
    auto most = [](int positions, int sources) { return (positions + sources - 1) / sources; };
    stretched.changed.resize(image.changed.size() * most(four_three_width, width) *
                             most(four_three_height, height));
    uint32_t* out = stretched.changed.data();
    auto next = image.changed.begin();
    for (int y = 0; y < from.height; ++y) {
        auto row_start = next;
        uint32_t row_end = static_cast<uint32_t>((y + 1) * from.width);
        while (next != image.changed.end() && (*next >> 8) < row_end) ++next;
        for (int out_y = rows[y]; out_y < rows[y + 1]; ++out_y)
            for (auto pixel = row_start; pixel != next; ++pixel) {
                int x = static_cast<int>(*pixel >> 8) - y * from.width;
                uint32_t row_place = static_cast<uint32_t>(out_y * rect.width);
                for (int out_x = columns[x]; out_x < columns[x + 1]; ++out_x)
                    *out++ = (row_place + static_cast<uint32_t>(out_x)) << 8 | (*pixel & 0xFF);
            }
    }
    stretched.changed.resize(static_cast<size_t>(out - stretched.changed.data()));
}

}  // namespace

void stretch_image(const FrameImage& image, int width, int height, FrameImage& stretched) {
    stretched.rect = stretched_rect(image.rect, width, height);
    stretched.transparent = image.transparent;
    if (image.transparent == no_transparent_index) {
        stretched.changed.clear();
        stretch_pixels(image, width, height, stretched);
    } else {
        stretched.pixels.clear();
        stretch_changes(image, width, height, stretched);
    }
}
