// A GIF file written block by block, as a recording writes it: the header with the logical
// screen and its colour table, extensions, images with their own tables, their data sub-blocks
// and the trailer. The bytes go through a buffer to a file descriptor that stays the caller's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/picture.h"

// The transparent index of an image that has none.
constexpr int no_transparent_index = -1;

// What a viewer does with an image's area once its delay has passed.
enum class GifDisposal { keep = 1, background = 2 };

class GifFile {
public:
    explicit GifFile(int fd) : fd_(fd) {}
    // The header and the logical screen, its colour table `colours` (0xRRGGBB, a power of two
    // of them, 2 to 256).
    void put_screen(int width, int height, std::span<const uint32_t> colours);
    // The application extension that makes viewers loop the animation forever.
    void put_loop_forever();
    // The graphic control extension of the image that follows.
    void put_control(int delay_cs, GifDisposal disposal, int transparent);
    // An image's descriptor, with its own table (empty: the screen's), and the code size its
    // data starts from.
    void put_image(const PixelRect& rect, std::span<const uint32_t> own_colours);
    // The bits of the colour table the last image indexes.
    int image_table_bits() const { return image_bits_; }
    // The image's LZW data as sub-blocks of at most 255 bytes, and their terminator.
    void put_data(std::span<const uint8_t> bytes);
    // The trailer, and everything still buffered written out.
    void finish();
    // The errno value of the first write that failed; 0 while none has.
    int error() const { return error_; }

private:
    void put_colours(std::span<const uint32_t> colours);
    void put_byte(uint8_t byte) { buffer_.push_back(byte); }
    void put_word(int value);
    void flush_when_full();
    void flush();

    int fd_;
    int error_ = 0;
    int screen_bits_ = 0;
    int image_bits_ = 0;
    std::vector<uint8_t> buffer_;
};
