// Block copies between the screen and a buffer of 16-bit words.
// After the two header words come the rows as bytes, packed little-endian into the words: one
// byte a pixel in 256 colours; in 16 colours four bit planes a row (plane 0, bit value 1, first),
// each ceil(width / 8) bytes with the most significant bit the leftmost pixel.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/block_rows.h"
#include "platform/changes.h"
#include "platform/raster.h"
#include "platform/screen.h"

static_assert(std::endian::native == std::endian::little,
              "block rows are stored as the words' bytes in memory order");

namespace {

constexpr int plane_count = 4;

bool planar() { return machine.mode == ScreenMode::graphics_640x480; }
int bits_per_pixel() { return planar() ? 1 : byte_pixel_bits; }

int64_t row_bytes(int64_t width) { return planar() ? plane_count * ((width + 7) / 8) : width; }

int64_t words_for(int64_t width, int64_t height) {
    return block_words_for(row_bytes(width), height);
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

// Bit `plane` of each of eight pixels, the bytes of one word, gathered into one byte, the first
// pixel the most significant bit. The multiplier puts each bit at its own place in the top byte,
// with no carries between.
uint8_t gather_plane(uint64_t eight, int plane) {
    uint64_t ones = eight >> plane & 0x0101010101010101ULL;
    return static_cast<uint8_t>((ones * 0x8040201008040201ULL) >> 56);
}

// The last pixels of a row that fill no whole group, zeros past the end; a byte at a time, as
// a call of the library for a few bytes would cost more than the bytes.
uint64_t load_part(const uint8_t* pixels, int64_t count) {
    uint64_t eight = 0;
    for (int64_t i = 0; i < count; ++i) eight |= uint64_t{pixels[i]} << (8 * i);
    return eight;
}

void pack_group(uint64_t eight, uint8_t* out, int64_t plane_bytes) {
#pragma GCC unroll 4
    for (int plane = 0; plane < plane_count; ++plane)
        out[plane * plane_bytes] = gather_plane(eight, plane);
}

void pack_planes(const uint8_t* pixels, int64_t width, uint8_t* out) {
    int64_t whole = width / 8, plane_bytes = (width + 7) / 8;
    for (int64_t group = 0; group < whole; ++group) {
        uint64_t eight;
        std::memcpy(&eight, pixels + 8 * group, 8);
        pack_group(eight, out + group, plane_bytes);
    }
    if (whole < plane_bytes)
        pack_group(load_part(pixels + 8 * whole, width - 8 * whole), out + whole, plane_bytes);
}

// Kept out of copy_block, so that a copy of bytes needs none of the registers it takes.
[[gnu::noinline]] void pack_rows(const uint8_t* screen, int64_t width, int64_t height,
                                 uint8_t* out) {
    const int64_t out_bytes = row_bytes(width), stride = machine.width;
    for (int64_t row = 0; row < height; ++row, screen += stride, out += out_bytes)
        pack_planes(screen, width, out);
}

// One group's four plane bytes back to its eight pixels, the first pixel the first byte.
std::array<uint8_t, 8> unpack_group(const uint8_t* planes, int64_t plane_bytes) {
    uint64_t eight = 0;
#pragma GCC unroll 4
    for (int plane = 0; plane < plane_count; ++plane)
        eight |= spread_bits[planes[plane * plane_bytes]] << plane;
    std::array<uint8_t, 8> pixels;
    std::memcpy(pixels.data(), &eight, 8);
    return pixels;
}

// `combine` of N bytes of a row with N bytes of a block; with N fixed the compiler makes one
// vector or word operation of the loop, and no step calls the library.
template <int N, class Combine>
std::array<uint8_t, N> combined(const uint8_t* to, const uint8_t* from, Combine combine) {
    std::array<uint8_t, N> row, block;
    std::memcpy(row.data(), to, N);
    std::memcpy(block.data(), from, N);
    for (int i = 0; i < N; ++i) row[i] = combine(row[i], block[i]);
    return row;
}

template <int N, class Combine>
void combine_step(uint8_t* to, const uint8_t* from, Combine combine) {
    std::memcpy(to, combined<N>(to, from, combine).data(), N);
}

// Sixteen bytes a step, then the rest by the bits of its count. No step overlaps another, as a
// later load of bytes from two overlapping stores (the next paste of a copied row) could not
// take them from the stores and would wait until both reached the cache. Inline, as a call for
// each row would cost as much as a short row.
template <class Combine>
[[gnu::always_inline]] inline void combine_span(uint8_t* to, const uint8_t* from, int64_t width,
                                                Combine combine) {
    int64_t i = 0;
    for (; i + 16 <= width; i += 16) combine_step<16>(to + i, from + i, combine);
    if (width & 8) combine_step<8>(to + i, from + i, combine), i += 8;
    if (width & 4) combine_step<4>(to + i, from + i, combine), i += 4;
    if (width & 2) combine_step<2>(to + i, from + i, combine), i += 2;
    if (width & 1) combine_step<1>(to + i, from + i, combine);
}

// The 320-pixel screen's stride, which a column's loops take as a constant (Stride) so that
// their unrolled rows lie at fixed offsets from one address; with Stride 0 they take the one
// given. Each column is a call of its own, so that choosing one saves no registers.
constexpr int64_t narrow_stride = 320;

// A one-pixel column of the screen into a block, eight rows gathered into a word and stored
// at once: the column's loads each reach a row of their own, and a store of each byte besides
// would cost more than the load.
template <int64_t Stride>
[[gnu::noinline]] void gather_column(uint8_t* to, const uint8_t* from, int64_t stride,
                                     int64_t height) {
    if constexpr (Stride != 0) stride = Stride;
    int64_t row = 0;
    for (; row + 8 <= height; row += 8, from += 8 * stride) {
        uint64_t eight = 0;
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) eight |= uint64_t{from[i * stride]} << (8 * i);
        std::memcpy(to + row, &eight, 8);
    }
    for (; row < height; ++row, from += stride) to[row] = *from;
}

// A block's one-pixel column combined into the screen, eight rows loaded from the block at once
// and stored two a shift, as the low and high byte of a 16-bit part of the word.
template <int64_t Stride, class Combine>
[[gnu::noinline]] void scatter_column(uint8_t* to, int64_t stride, const uint8_t* from,
                                      int64_t height, Combine combine) {
    if constexpr (Stride != 0) stride = Stride;
    int64_t row = 0;
    for (; row + 8 <= height; row += 8, to += 8 * stride) {
        uint64_t eight;
        std::memcpy(&eight, from + row, 8);
#pragma GCC unroll 4
        for (int i = 0; i < 8; i += 2) {
            const auto pair = static_cast<uint16_t>(eight >> (8 * i));
            to[i * stride] = combine(to[i * stride], static_cast<uint8_t>(pair));
            to[(i + 1) * stride] = combine(to[(i + 1) * stride], static_cast<uint8_t>(pair >> 8));
        }
    }
    for (; row < height; ++row, to += stride) *to = combine(*to, from[row]);
}

template <class Combine>
void paste_column(uint8_t* to, int64_t to_stride, const uint8_t* from, int64_t height,
                  Combine combine) {
    if (to_stride == narrow_stride)
        return scatter_column<narrow_stride>(to, to_stride, from, height, combine);
    scatter_column<0>(to, to_stride, from, height, combine);
}

// Rows with their own strides: the screen's, or a block's packed one after another.
struct Rows {
    uint8_t* to;
    int64_t to_stride;
    const uint8_t* from;
    int64_t from_stride;
};

auto copy_byte = [](uint8_t, uint8_t block) { return block; };

// A column's rows are one byte each in the block, so a copy is into the block when its stride
// is 1.
void copy_column(uint8_t* to, int64_t to_stride, const uint8_t* from, int64_t from_stride,
                 int64_t height) {
    if (to_stride != 1) return paste_column(to, to_stride, from, height, copy_byte);
    if (from_stride == narrow_stride)
        return gather_column<narrow_stride>(to, from, from_stride, height);
    gather_column<0>(to, from, from_stride, height);
}

// The rows' places are copied out of the struct first: read from it, they would be read again
// after every byte stored, as a byte store may change any object. A column here is pasted.
template <class Combine>
void combine_byte_rows(const Rows& rows, int64_t width, int64_t height, Combine combine) {
    const auto [to, to_stride, from, from_stride] = rows;
    if (width == 1) return paste_column(to, to_stride, from, height, combine);
    for (int64_t row = 0; row < height; ++row)
        combine_span(to + row * to_stride, from + row * from_stride, width, combine);
}

template <class Combine>
void combine_planes(uint8_t* to, const uint8_t* planes, int64_t width, Combine combine) {
    int64_t whole = width / 8, plane_bytes = (width + 7) / 8;
    for (int64_t group = 0; group < whole; ++group)
        combine_step<8>(to + 8 * group, unpack_group(planes + group, plane_bytes).data(), combine);
    if (whole < plane_bytes) {
        std::array<uint8_t, 8> last = unpack_group(planes + whole, plane_bytes);
        combine_span(to + 8 * whole, last.data(), width - 8 * whole, combine);
    }
}

// Rows short enough that the library's call would cost more than its copy go in steps inline.
[[gnu::noinline]] void copy_short_rows(uint8_t* to, int64_t to_stride, const uint8_t* from,
                                       int64_t from_stride, int64_t width, int64_t height) {
    combine_byte_rows(Rows{to, to_stride, from, from_stride}, width, height, copy_byte);
}

[[gnu::noinline]] void copy_long_rows(uint8_t* to, int64_t to_stride, const uint8_t* from,
                                      int64_t from_stride, int64_t width, int64_t height) {
    for (int64_t row = 0; row < height; ++row)
        std::memcpy(to + row * to_stride, from + row * from_stride, static_cast<size_t>(width));
}

// The block's rows combined with the screen's, a row of bit planes unpacked on the way. Kept out
// of paste_block, so that a plain copy of bytes saves and restores none of the registers it takes.
template <class Combine>
[[gnu::noinline]] void paste_rows(uint8_t* screen, const uint8_t* in, int64_t width, int64_t height,
                                  Combine combine) {
    const int64_t in_bytes = row_bytes(width), stride = machine.width;
    if (!planar())
        return combine_byte_rows(Rows{screen, stride, in, in_bytes}, width, height, combine);
    for (int64_t row = 0; row < height; ++row)
        combine_planes(screen + row * stride, in + row * in_bytes, width, combine);
}

void paste_with(PasteAction action, uint8_t* screen, const uint8_t* in, int64_t width,
                int64_t height) {
    auto mask = static_cast<uint8_t>(machine.colour_mask);
    switch (action) {
        case PasteAction::copy:
            if (planar()) return paste_rows(screen, in, width, height, copy_byte);
            return copy_byte_rows(screen, machine.width, in, width, width, height);
        case PasteAction::bitwise_or:
            return paste_rows(screen, in, width, height,
                              [](uint8_t s, uint8_t b) { return static_cast<uint8_t>(s | b); });
        case PasteAction::bitwise_and:
            return paste_rows(screen, in, width, height,
                              [](uint8_t s, uint8_t b) { return static_cast<uint8_t>(s & b); });
        case PasteAction::bitwise_xor:
            return paste_rows(screen, in, width, height,
                              [](uint8_t s, uint8_t b) { return static_cast<uint8_t>(s ^ b); });
        case PasteAction::inverted_copy:
            return paste_rows(screen, in, width, height, [mask](uint8_t, uint8_t b) {
                return static_cast<uint8_t>(~b & mask);
            });
    }
}

// copy_block and paste_block once their coordinates are whole pixels.
void copy_pixels(int64_t ax, int64_t ay, int64_t bx, int64_t by, std::span<int16_t> buffer) {
    require_graphics("copy_block");
    int64_t left = std::min(ax, bx), top = std::min(ay, by);
    int64_t right = std::max(ax, bx), bottom = std::max(ay, by);
    if (!on_screen(left, top) || !on_screen(right, bottom))
        refuse("copy_block of a rectangle off the screen");
    int64_t width = right - left + 1, height = bottom - top + 1;
    if (static_cast<int64_t>(buffer.size()) < words_for(width, height))
        refuse("copy_block into a buffer too small");
    copy_block_rows(pixel_row(top) + left, width, height, buffer);
}

void paste_pixels(int64_t left, int64_t top, std::span<const int16_t> buffer, PasteAction action) {
    require_graphics("paste_block");
    if (!known_paste_action(action)) refuse("paste_block with an unknown action");
    if (buffer.size() < block_header_words) refuse("paste_block of a buffer without a header");
    int64_t width = buffer[0] / bits_per_pixel(), height = buffer[1];
    if (width < 1 || height < 1) refuse("paste_block of an empty block");
    if (static_cast<int64_t>(buffer.size()) < words_for(width, height))
        refuse("paste_block of a buffer shorter than its block");
    if (!on_screen(left, top) || !on_screen(left + width - 1, top + height - 1))
        refuse("paste_block of a block off the screen");
    paste_block_rows(pixel_row(top) + left, buffer, width, height, action);
    mark_rows(top, top + height);
    note_drawing();
}

}  // namespace

// Each case is a call of its own, made last, so that a column or a single row (the commonest
// strips) saves and restores no registers on the way.
void copy_byte_rows(uint8_t* to, int64_t to_stride, const uint8_t* from, int64_t from_stride,
                    int64_t width, int64_t height) {
    constexpr int64_t long_row = 64;
    if (width == 1) return copy_column(to, to_stride, from, from_stride, height);
    if (width < long_row) return copy_short_rows(to, to_stride, from, from_stride, width, height);
    if (height == 1) return static_cast<void>(std::memcpy(to, from, static_cast<size_t>(width)));
    copy_long_rows(to, to_stride, from, from_stride, width, height);
}

void copy_block_rows(const uint8_t* screen, int64_t width, int64_t height,
                     std::span<int16_t> buffer) {
    write_block_header(buffer, width * bits_per_pixel(), height, words_for(width, height));
    if (planar())
        pack_rows(screen, width, height, block_bytes(buffer));
    else
        copy_byte_rows(block_bytes(buffer), width, screen, machine.width, width, height);
}

void paste_block_rows(uint8_t* screen, std::span<const int16_t> buffer, int64_t width,
                      int64_t height, PasteAction action) {
    paste_with(action, screen, block_bytes(buffer), width, height);
}

int block_words(int width, int height) {
    require_graphics("block_words");
    if (width < 1 || height < 1) refuse("block_words of an empty block");
    return static_cast<int>(words_for(width, height));
}

void copy_block(double x1, double y1, double x2, double y2, std::span<int16_t> buffer) {
    copy_pixels(pixel_coordinate(x1), pixel_coordinate(y1), pixel_coordinate(x2),
                pixel_coordinate(y2), buffer);
}

void copy_block(int x1, int y1, int x2, int y2, std::span<int16_t> buffer) {
    copy_pixels(x1, y1, x2, y2, buffer);
}

void paste_block(double x, double y, std::span<const int16_t> buffer, PasteAction action) {
    paste_pixels(pixel_coordinate(x), pixel_coordinate(y), buffer, action);
}

void paste_block(int x, int y, std::span<const int16_t> buffer, PasteAction action) {
    paste_pixels(x, y, buffer, action);
}
