/*
 * Serialises a GIF89a stream into a memory buffer and writes it to a file descriptor in large
 * pieces. put_screen comes first, since it stores the global table's bits that put_image falls
 * back on for an image without its own colours. Each image is then put_control, put_image and
 * put_data in that order: put_image ends on the LZW code size, which the data blocks must follow
 * directly. finish ends the stream and empties the buffer. The first write error stays in error_
 * and turns later flushes into discards.
 */
#include "capture/gif_file.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t buffer_size = 1 << 16;
constexpr uint8_t extension_introducer = '!';
constexpr uint8_t image_separator = ',';
constexpr uint8_t trailer = ';';
constexpr uint8_t graphic_control_label = 0xF9;
constexpr uint8_t application_label = 0xFF;
constexpr uint8_t table_flag = 0x80;
constexpr int colour_resolution_bits = 8;  // bits a primary

// log2 of a table's size, which is a power of two.
int table_bits(std::span<const uint32_t> colours) {
    return colours.empty() ? 0 : std::countr_zero(colours.size());
}

}  // namespace

// Low byte first, as GIF stores its words: 640 (0x0280) goes out as 0x80, 0x02. Bits above 16 are
// lost.
void GifFile::put_word(int value) {
    put_byte(static_cast<uint8_t>(value));
    put_byte(static_cast<uint8_t>(value >> 8));
}

void GifFile::put_colours(std::span<const uint32_t> colours) {
    for (uint32_t rgb : colours) {
        put_byte(static_cast<uint8_t>(rgb >> 16));
        put_byte(static_cast<uint8_t>(rgb >> 8));
        put_byte(static_cast<uint8_t>(rgb));
    }
}

void GifFile::put_screen(int width, int height, std::span<const uint32_t> colours) {
    for (char c : std::string_view("GIF89a")) put_byte(static_cast<uint8_t>(c));
    put_word(width);
    put_word(height);
    screen_bits_ = table_bits(colours);
    // The low three bits hold log2 of the table's size less one, so the table needs at least 2
    // entries; 256 colours give 0x80 | 0x70 | 7 = 0xF7.
    put_byte(
        static_cast<uint8_t>(table_flag | (colour_resolution_bits - 1) << 4 | (screen_bits_ - 1)));
    put_byte(0);  // the background colour's index
    put_byte(0);  // no pixel aspect ratio
    put_colours(colours);
}

void GifFile::put_loop_forever() {
    static constexpr std::string_view application = "NETSCAPE2.0";
    put_byte(extension_introducer);
    put_byte(application_label);
    put_byte(static_cast<uint8_t>(application.size()));
    for (char c : application) put_byte(static_cast<uint8_t>(c));
    for (uint8_t byte : {3, 1, 0, 0}) put_byte(byte);  // sub-block 1: repeat 0 = forever
    put_byte(0);
}

void GifFile::put_control(int delay_cs, GifDisposal disposal, int transparent) {
    put_byte(extension_introducer);
    put_byte(graphic_control_label);
    put_byte(4);
    bool has_transparent = transparent != no_transparent_index;
    put_byte(static_cast<uint8_t>(static_cast<int>(disposal) << 2 | (has_transparent ? 1 : 0)));
    put_word(delay_cs);
    put_byte(static_cast<uint8_t>(transparent));  // none: 0xFF, unused
    put_byte(0);
    flush_when_full();
}

void GifFile::put_image(const PixelRect& rect, std::span<const uint32_t> own_colours) {
    put_byte(image_separator);
    put_word(rect.x);
    put_word(rect.y);
    put_word(rect.width);
    put_word(rect.height);
    image_bits_ = own_colours.empty() ? screen_bits_ : table_bits(own_colours);
    put_byte(own_colours.empty() ? 0 : static_cast<uint8_t>(table_flag | (image_bits_ - 1)));
    put_colours(own_colours);
    // The LZW code size: the table's bits, 2 at least, as GIF has no smaller code size.
    put_byte(static_cast<uint8_t>(std::max(2, image_bits_)));
}

void GifFile::put_data(std::span<const uint8_t> bytes) {
    // A sub-block's length is one byte, so 600 bytes go out as 255, 255 and 90. The zero length
    // after them ends the data, and is all that empty input writes.
    for (size_t at = 0; at < bytes.size(); at += 255) {
        size_t length = std::min<size_t>(255, bytes.size() - at);
        put_byte(static_cast<uint8_t>(length));
        buffer_.insert(buffer_.end(), bytes.begin() + at, bytes.begin() + at + length);
        flush_when_full();
    }
    put_byte(0);
}

void GifFile::finish() {
    put_byte(trailer);
    flush();
}

void GifFile::flush_when_full() {
    if (buffer_.size() >= buffer_size) flush();
}

void GifFile::flush() {
    size_t written = 0;
    // write may take only part of the buffer, so the loop resumes after the bytes taken. A count
    // of 0 becomes EIO, or the loop would never end.
    while (error_ == 0 && written < buffer_.size()) {
        ssize_t count = write(fd_, buffer_.data() + written, buffer_.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0)
            error_ = count < 0 ? errno : EIO;
        else
            written += static_cast<size_t>(count);
    }
    // Cleared after a failure too, so the buffer does not keep growing once writes have stopped.
    buffer_.clear();
}
