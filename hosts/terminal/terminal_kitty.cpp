#include "hosts/terminal/terminal_kitty.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes as base64 appended to out, padded to a multiple of four.
void append_base64(std::string& out, const uint8_t* bytes, size_t count) {
    size_t at = out.size();
    out.resize(at + (count + 2) / 3 * 4);
    char* to = out.data() + at;
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t group = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        *to++ = base64_digits[group >> 18];
        *to++ = base64_digits[group >> 12 & 63];
        *to++ = base64_digits[group >> 6 & 63];
        *to++ = base64_digits[group & 63];
    }
    if (i == count) return;
    uint32_t group = uint32_t{bytes[i]} << 16 | (i + 1 < count ? uint32_t{bytes[i + 1]} << 8 : 0);
    *to++ = base64_digits[group >> 18];
    *to++ = base64_digits[group >> 12 & 63];
    *to++ = i + 1 < count ? base64_digits[group >> 6 & 63] : '=';
    *to++ = '=';
}

// The first keys of every command on the image: the action and the image's id.
std::string image_keys(const char* action) {
    return std::string("a=") + action + ",i=" + std::to_string(kitty_image_id);
}

}  // namespace

// Level 1: the picture's rows repeat and its colours run, which the fastest level finds too.
struct KittyImage::Deflater {
    Deflater() { deflateInit(&stream, Z_BEST_SPEED); }
    ~Deflater() { deflateEnd(&stream); }
    z_stream stream{};
};

KittyImage::KittyImage() : deflater(std::make_unique<Deflater>()) {}
KittyImage::~KittyImage() = default;

void KittyImage::append_whole(std::string& out, const PictureSource& source, int width,
                              int height) {
    compress_part(source, {0, 0, width, height});
    // p: the one placement, replaced in place when the image is sent again.
    // q=2: no answer, not even to an error, since answers arrive as typed keys.
    append_chunked(out,
                   image_keys("T") + ",p=1,f=24,s=" + std::to_string(width) +
                       ",v=" + std::to_string(height) + ",o=z,C=1,q=2",
                   "q=2,");
}

void KittyImage::append_patch(std::string& out, const PictureSource& source,
                              const PixelRect& part) {
    compress_part(source, part);
    // Frame 1 is the image itself; X=1: the part's pixels replace those under them.
    std::string frame = image_keys("f") + ",r=1";
    // Every chunk of a frame names the frame: a terminal may read one that does not as the
    // start of another image.
    append_chunked(out,
                   frame + ",x=" + std::to_string(part.x) + ",y=" + std::to_string(part.y) +
                       ",s=" + std::to_string(part.width) + ",v=" + std::to_string(part.height) +
                       ",f=24,o=z,X=1,q=2",
                   frame + ",q=2,");
}

// The part's pixels as RGB, each row made once from the screen's indices and copied where the
// next row shows the same screen row; then through zlib.
void KittyImage::compress_part(const PictureSource& source, const PixelRect& part) {
    size_t row_bytes = static_cast<size_t>(part.width) * 3;
    rgb.resize(row_bytes * part.height);
    const std::array<uint32_t, 256>& colours = *source.colours;
    for (int y = 0; y < part.height; ++y) {
        uint8_t* row = rgb.data() + row_bytes * y;
        int screen_row = (part.y + y) / source.scale;
        if (y > 0 && screen_row == (part.y + y - 1) / source.scale) {
            std::memcpy(row, row - row_bytes, row_bytes);
            continue;
        }
        const uint8_t* indices = source.indices + static_cast<size_t>(screen_row) * source.width;
        for (int x = part.x, right = part.x + part.width; x < right;) {
            int column = x / source.scale;
            int end = std::min((column + 1) * source.scale, right);
            uint32_t colour = colours[indices[column]];
            for (; x < end; ++x) {
                *row++ = static_cast<uint8_t>(colour >> 16);
                *row++ = static_cast<uint8_t>(colour >> 8);
                *row++ = static_cast<uint8_t>(colour);
            }
        }
    }
    z_stream& stream = deflater->stream;
    deflateReset(&stream);
    compressed.resize(deflateBound(&stream, static_cast<uLong>(rgb.size())));
    stream.next_in = rgb.data();
    stream.avail_in = static_cast<uInt>(rgb.size());
    stream.next_out = compressed.data();
    stream.avail_out = static_cast<uInt>(compressed.size());
    deflate(&stream, Z_FINISH);
    compressed.resize(stream.total_out);
}

// The compressed pixels as base64 in chunks: the first with first_keys, the others with
// more_keys; m=1 on each that another follows.
void KittyImage::append_chunked(std::string& out, const std::string& first_keys,
                                const std::string& more_keys) const {
    // Three bytes make four base64 digits: a full chunk is a whole number of groups.
    constexpr size_t chunk_input = kitty_chunk_bytes / 4 * 3;
    size_t count = compressed.size();
    for (size_t at = 0; at == 0 || at < count; at += chunk_input) {
        bool more = at + chunk_input < count;
        out += "\x1b_G";
        out += at == 0 ? first_keys + "," : more_keys;
        out += more ? "m=1;" : "m=0;";
        append_base64(out, compressed.data() + at, std::min(chunk_input, count - at));
        out += "\x1b\\";
    }
}

void append_kitty_delete(std::string& out) { out += "\x1b_G" + image_keys("d") + ",d=I,q=2\x1b\\"; }
