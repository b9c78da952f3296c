// What the block calls share with the block batch (block_batch.h): the layout of a block buffer,
// and the moves of a block's rows once its place and its buffer have been checked.
#pragma once

#include <cstdint>
#include <span>

#include "platform/screen.h"

inline constexpr int block_header_words = 2;
inline constexpr int byte_pixel_bits = 8;  // a pixel's bits in 256 colours, where it takes a byte

// The words of a block of `height` rows of `row_bytes` bytes: the header, then the bytes two a
// word, low byte first, the last byte of an odd count spare.
inline int64_t block_words_for(int64_t row_bytes, int64_t height) {
    return block_header_words + (row_bytes * height + 1) / 2;
}

// The header: the row's bits (its width times the bits a pixel), the height; and the spare byte
// of an odd count cleared.
inline void write_block_header(std::span<int16_t> buffer, int64_t row_bits, int64_t height,
                               int64_t words) {
    buffer[0] = static_cast<int16_t>(row_bits);
    buffer[1] = static_cast<int16_t>(height);
    buffer[words - 1] = 0;
}

// The block's rows, after its header.
inline uint8_t* block_bytes(std::span<int16_t> buffer) {
    return reinterpret_cast<uint8_t*>(buffer.data() + block_header_words);
}
inline const uint8_t* block_bytes(std::span<const int16_t> buffer) {
    return reinterpret_cast<const uint8_t*>(buffer.data() + block_header_words);
}

inline bool known_paste_action(PasteAction action) {
    return static_cast<int>(action) >= 0 && static_cast<int>(action) <= 4;
}

// Rows of `width` bytes, one a pixel (256 colours), between the screen and a block: the rows lie
// to_stride and from_stride bytes apart (the screen's width, or a block's row, `width`).
void copy_byte_rows(uint8_t* to, int64_t to_stride, const uint8_t* from, int64_t from_stride,
                    int64_t width, int64_t height);
// The rectangle of width × height pixels whose top-left pixel is at `screen` into the buffer,
// header and all, in the current mode's layout. It lies on the screen, and the buffer holds it.
void copy_block_rows(const uint8_t* screen, int64_t width, int64_t height,
                     std::span<int16_t> buffer);
// The buffer's block of width × height pixels combined with the screen from its top-left pixel
// at `screen`. It lies on the screen, and the buffer holds it; the action is a known one.
void paste_block_rows(uint8_t* screen, std::span<const int16_t> buffer, int64_t width,
                      int64_t height, PasteAction action);
