// Block copies between the screen and a buffer of 16-bit words.
// After the two header words come the rows as bytes, packed little-endian into the words: one
// byte a pixel in 256 colours; in 16 colours four bit planes a row (plane 0, bit value 1, first),
// each ceil(width / 8) bytes with the most significant bit the leftmost pixel.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/raster.h"
#include "platform/screen.h"

static_assert(std::endian::native == std::endian::little,
              "block rows are stored as the words' bytes in memory order");

namespace {

constexpr int header_words = 2;
constexpr int plane_count = 4;

bool planar() { return machine.mode == ScreenMode::graphics_640x480; }
int bits_per_pixel() { return planar() ? 1 : 8; }

int64_t row_bytes(int64_t width) { return planar() ? plane_count * ((width + 7) / 8) : width; }

int64_t words_for(int64_t width, int64_t height) {
    return header_words + (row_bytes(width) * height + 1) / 2;
}

[[noreturn]] void refuse(const char* why) { error_stop(PlatformError::illegal_function_call, why); }

// Bit b of a plane byte spread to byte 7 - b of a word: one pixel's bit per byte.
constexpr std::array<uint64_t, 256> spread_bits = [] {
    std::array<uint64_t, 256> table{};
    for (int value = 0; value < 256; ++value)
        for (int pixel = 0; pixel < 8; ++pixel)
            if (value & (0x80 >> pixel)) table[value] |= uint64_t{1} << (8 * pixel);
    return table;
}();

// Bit 0 of each of the eight bytes gathered into one byte, the first byte the most significant
// bit. The multiplier puts each bit at its own place in the top byte, with no carries between.
uint8_t gather_bits(uint64_t ones) {
    return static_cast<uint8_t>((ones * 0x8040201008040201ULL) >> 56);
}

// Up to eight pixels as the bytes of one word, the first in the low byte; zeros past the end.
uint64_t load_eight(const uint8_t* pixels, int64_t count) {
    uint64_t eight = 0;
    if (count >= 8)
        std::memcpy(&eight, pixels, 8);
    else
        std::memcpy(&eight, pixels, static_cast<size_t>(count));
    return eight;
}

void store_eight(uint8_t* pixels, uint64_t eight, int64_t count) {
    if (count >= 8)
        std::memcpy(pixels, &eight, 8);
    else
        std::memcpy(pixels, &eight, static_cast<size_t>(count));
}

void pack_planes(const uint8_t* pixels, int64_t width, uint8_t* out) {
    int64_t plane_bytes = (width + 7) / 8;
    for (int64_t group = 0; group < plane_bytes; ++group) {
        uint64_t eight = load_eight(pixels + 8 * group, width - 8 * group);
        for (int plane = 0; plane < plane_count; ++plane)
            out[plane * plane_bytes + group] = gather_bits(eight >> plane & 0x0101010101010101ULL);
    }
}

void unpack_planes(const uint8_t* planes, int64_t width, uint8_t* pixels) {
    int64_t plane_bytes = (width + 7) / 8;
    for (int64_t group = 0; group < plane_bytes; ++group) {
        uint64_t eight = 0;
        for (int plane = 0; plane < plane_count; ++plane)
            eight |= spread_bits[planes[plane * plane_bytes + group]] << plane;
        store_eight(pixels + 8 * group, eight, width - 8 * group);
    }
}

// Rows of `width` bytes between two places with their own row strides. A one-pixel column
// goes a byte at a time: a library call for each byte would cost more than the byte.
void copy_rows(uint8_t* to, int64_t to_stride, const uint8_t* from, int64_t from_stride,
               int64_t width, int64_t height) {
    if (width == 1) {
#pragma GCC unroll 8
        for (int64_t row = 0; row < height; ++row) to[row * to_stride] = from[row * from_stride];
        return;
    }
    for (int64_t row = 0; row < height; ++row)
        std::memcpy(to + row * to_stride, from + row * from_stride, static_cast<size_t>(width));
}

// Applies `combine` to eight pixels at a time as the bytes of one word; the bitwise actions
// never carry from one byte into the next.
template <class Combine>
void combine_bytes(uint8_t* screen, const uint8_t* block, int64_t width, Combine combine) {
    int64_t i = 0;
    for (; i + 8 <= width; i += 8)
        store_eight(screen + i, combine(load_eight(screen + i, 8), load_eight(block + i, 8)), 8);
    if (i < width)
        store_eight(screen + i,
                    combine(load_eight(screen + i, width - i), load_eight(block + i, width - i)),
                    width - i);
}

void combine_row(uint8_t* screen, const uint8_t* block, int64_t width, PasteAction action) {
    uint64_t mask = machine.colour_mask * 0x0101010101010101ULL;
    switch (action) {
        case PasteAction::copy:
            std::memcpy(screen, block, static_cast<size_t>(width));
            break;
        case PasteAction::bitwise_or:
            combine_bytes(screen, block, width, [](uint64_t s, uint64_t b) { return s | b; });
            break;
        case PasteAction::bitwise_and:
            combine_bytes(screen, block, width, [](uint64_t s, uint64_t b) { return s & b; });
            break;
        case PasteAction::bitwise_xor:
            combine_bytes(screen, block, width, [](uint64_t s, uint64_t b) { return s ^ b; });
            break;
        case PasteAction::inverted_copy:
            combine_bytes(screen, block, width, [mask](uint64_t, uint64_t b) { return ~b & mask; });
            break;
    }
}

bool known_action(PasteAction action) {
    return static_cast<int>(action) >= 0 && static_cast<int>(action) <= 4;
}

}  // namespace

int block_words(int width, int height) {
    require_graphics("block_words");
    if (width < 1 || height < 1) refuse("block_words of an empty block");
    return static_cast<int>(words_for(width, height));
}

void copy_block(double x1, double y1, double x2, double y2, std::span<int16_t> buffer) {
    require_graphics("copy_block");
    int64_t ax = pixel_coordinate(x1), ay = pixel_coordinate(y1);
    int64_t bx = pixel_coordinate(x2), by = pixel_coordinate(y2);
    int64_t left = std::min(ax, bx), top = std::min(ay, by);
    int64_t width = std::max(ax, bx) - left + 1, height = std::max(ay, by) - top + 1;
    if (!on_screen(left, top) || !on_screen(left + width - 1, top + height - 1))
        refuse("copy_block of a rectangle off the screen");
    int64_t words = words_for(width, height);
    if (static_cast<int64_t>(buffer.size()) < words) refuse("copy_block into a buffer too small");
    buffer[0] = static_cast<int16_t>(width * bits_per_pixel());
    buffer[1] = static_cast<int16_t>(height);
    buffer[words - 1] = 0;  // the spare byte of an odd count stays clear
    auto* out = reinterpret_cast<uint8_t*>(buffer.data() + header_words);
    if (!planar()) {
        copy_rows(out, width, pixel_row(top) + left, machine.width, width, height);
        return;
    }
    int64_t out_bytes = row_bytes(width);
    for (int64_t y = top; y < top + height; ++y, out += out_bytes)
        pack_planes(pixel_row(y) + left, width, out);
}

void paste_block(double x, double y, std::span<const int16_t> buffer, PasteAction action) {
    require_graphics("paste_block");
    if (!known_action(action)) refuse("paste_block with an unknown action");
    if (buffer.size() < header_words) refuse("paste_block of a buffer without a header");
    int64_t width = buffer[0] / bits_per_pixel(), height = buffer[1];
    if (width < 1 || height < 1) refuse("paste_block of an empty block");
    if (static_cast<int64_t>(buffer.size()) < words_for(width, height))
        refuse("paste_block of a buffer shorter than its block");
    int64_t left = pixel_coordinate(x), top = pixel_coordinate(y);
    if (!on_screen(left, top) || !on_screen(left + width - 1, top + height - 1))
        refuse("paste_block of a block off the screen");
    auto* in = reinterpret_cast<const uint8_t*>(buffer.data() + header_words);
    uint8_t* screen = pixel_row(top) + left;
    if (!planar() && action == PasteAction::copy) {
        copy_rows(screen, machine.width, in, width, width, height);
    } else {
        std::array<uint8_t, max_width> unpacked;  // written before it is read
        int64_t in_bytes = row_bytes(width);
        for (int64_t row = 0; row < height; ++row, in += in_bytes, screen += machine.width) {
            const uint8_t* pixels = in;
            if (planar()) {
                unpack_planes(in, width, unpacked.data());
                pixels = unpacked.data();
            }
            combine_row(screen, pixels, width, action);
        }
    }
    note_drawing();
}
