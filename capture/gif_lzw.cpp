// GIF's LZW: a greedy parse into a table of at most 4096 strings, cleared when it fills; codes
// are packed least significant bit first, each as wide as the decoder expects from the number
// of strings it knows. The decoder adds each string one code later than the encoder, so a code
// is written in the width of the encoder's table before the string it adds.
#include "capture/gif_lzw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr int max_codes = 4096;
constexpr int max_width = 12;
// Each chain's codes lie together in a pool cleared with the table; a full chain moves to the
// pool's end with twice the room. A chain of n codes has used at most 4n + 4 places by then.
constexpr int first_chain_room = 4;
constexpr int chain_pool_size = 8 * max_codes + first_chain_room;

static_assert(std::endian::native == std::endian::little);

struct Chain {
    uint32_t start = 0;  // its first code's place in the pool
    uint16_t length = 0;
    uint16_t room = 0;
};

// Where a code is in its chain.
struct Link {
    uint16_t first = 0;  // the chain's first code, the string without its trailing run
    uint16_t place = 0;  // the length of its trailing run
};

struct Encoder {
    int root_bits = 2;  // the minimum code size
    int clear = 4;
    std::vector<uint16_t> child;  // [code << root_bits | pixel]: the longer string's code, or 0
    std::array<uint32_t, max_codes> added{};  // the child slot of each code added since the clear
    int added_count = 0;
    int next = 6;
    int width = 3;  // of the next code: the bits of next - 1, at most 12
    // A string s and the strings s, sF, sFF, ... (F the fast-run index) that the table holds form
    // a chain: a greedy parse adds sF^(k+1) only after sF^k, so a chain only grows at its end,
    // and a run of F after any string is followed to its end in one step.
    std::array<Chain, max_codes> chains{};  // [first code]
    std::array<Link, max_codes> links{};    // [code]
    std::array<uint16_t, chain_pool_size> pool{};
    uint32_t pool_used = 0;
    int fast_run = -1;
    uint64_t bits = 0;  // written to the bytes 32 at a time
    int bit_count = 0;
    std::vector<uint8_t> bytes;  // room for the most an image can take, of which byte_count hold
    size_t byte_count = 0;
};

void put_code(Encoder& e, int code) {
    e.bits |= static_cast<uint64_t>(code) << e.bit_count;
    e.bit_count += e.width;
    if (e.bit_count >= 32) {
        auto word = static_cast<uint32_t>(e.bits);
        std::memcpy(&e.bytes[e.byte_count], &word, 4);
        e.byte_count += 4;
        e.bits >>= 32;
        e.bit_count -= 32;
    }
}

void start_chain(Encoder& e, int code) {
    e.chains[code] = {e.pool_used, 1, first_chain_room};
    e.pool[e.pool_used] = static_cast<uint16_t>(code);
    e.pool_used += first_chain_room;
    e.links[code] = {static_cast<uint16_t>(code), 0};
}

void reset_table(Encoder& e) {
    for (int at = 0; at < e.added_count; ++at) e.child[e.added[at]] = 0;
    e.added_count = 0;
    e.next = e.clear + 2;
    e.width = e.root_bits + 1;
    e.pool_used = 0;
    if (e.fast_run < 0) return;  // no runs: no chains
    for (int root = 0; root < e.clear; ++root) start_chain(e, root);
}

// Appends `code` to the chain that starts at `first`, moving the chain when it is full.
void append_to_chain(Encoder& e, int first, int code) {
    Chain& chain = e.chains[first];
    if (chain.length == chain.room) {
        std::copy_n(&e.pool[chain.start], chain.length, &e.pool[e.pool_used]);
        chain.start = e.pool_used;
        chain.room = static_cast<uint16_t>(2 * chain.room);
        e.pool_used += chain.room;
    }
    e.pool[chain.start + chain.length] = static_cast<uint16_t>(code);
    ++chain.length;
}

// The new code `added`, the string of `code` and `pixel`, into the chains.
void chain_new_code(Encoder& e, int code, int pixel, int added) {
    if (e.fast_run < 0) return;
    if (pixel != e.fast_run) {
        start_chain(e, added);
        return;
    }
    Link link = e.links[code];
    append_to_chain(e, link.first, added);
    e.links[added] = {link.first, static_cast<uint16_t>(link.place + 1)};
}

// Writes the code of the string parsed so far, adds that string and `pixel` as a new string
// (none at the end of the data) and clears the table when it is full.
void emit(Encoder& e, int code, int pixel) {
    put_code(e, code);
    if (pixel >= 0) {
        uint32_t slot = static_cast<uint32_t>(code) << e.root_bits | static_cast<uint32_t>(pixel);
        e.child[slot] = static_cast<uint16_t>(e.next);
        e.added[e.added_count++] = slot;
        chain_new_code(e, code, pixel, e.next);
    }
    if (++e.next == max_codes) {
        put_code(e, e.clear);
        reset_table(e);
    } else if (e.next - 1 == 1 << e.width && e.width < max_width) {
        ++e.width;
    }
}

// The pixels from `at` on that hold value, looked at eight at a time.
size_t run_length(std::span<const uint8_t> pixels, size_t at, int value) {
    const uint64_t eight = 0x0101010101010101u * static_cast<uint8_t>(value);
    size_t end = at;
    for (uint64_t word = 0; end + 8 <= pixels.size(); end += 8) {
        std::memcpy(&word, &pixels[end], 8);
        if (word != eight) break;
    }
    while (end < pixels.size() && pixels[end] == value) ++end;
    return end - at;
}

// Parses a run of `count` fast-run pixels that follows the string of `code`; returns the code of
// the string left at the end.
int parse_run(Encoder& e, int code, size_t count) {
    for (;;) {
        Link link = e.links[code];
        const Chain& chain = e.chains[link.first];
        size_t step = std::min<size_t>(count, chain.length - 1 - link.place);
        code = e.pool[chain.start + link.place + step];
        count -= step;
        if (count == 0) return code;
        emit(e, code, e.fast_run);
        code = e.fast_run;
        --count;
    }
}

// Adds one pixel, not of the fast run, to the parse; `code` is the string parsed so far, -1 before
// the first pixel.
void take_pixel(Encoder& e, int& code, int pixel) {
    if (code < 0) {
        code = pixel;
        return;
    }
    int longer = e.child[static_cast<uint32_t>(code) << e.root_bits | pixel];
    if (longer != 0) {
        code = longer;
    } else {
        emit(e, code, pixel);
        code = pixel;
    }
}

// Adds `count` pixels of the fast run to the parse.
void take_run(Encoder& e, int& code, size_t count) {
    if (count == 0) return;
    if (code < 0) {
        code = e.fast_run;
        --count;
    }
    code = parse_run(e, code, count);
}

// Writes the string left at the end, the end code and the last bits.
void finish(Encoder& e, int code) {
    if (code >= 0) emit(e, code, -1);
    put_code(e, e.clear + 1);
    for (; e.bit_count > 0; e.bit_count -= 8, e.bits >>= 8)
        e.bytes[e.byte_count++] = static_cast<uint8_t>(e.bits);
}

// False, at the first pixel at or above `limit`, when one is: the table has no slot for it.
bool encode(Encoder& e, std::span<const uint8_t> pixels, int limit) {
    put_code(e, e.clear);
    int code = -1;
    for (size_t at = 0; at < pixels.size();) {
        int pixel = pixels[at];
        if (pixel >= limit) return false;
        if (pixel == e.fast_run) {
            size_t count = run_length(pixels, at, pixel);
            take_run(e, code, count);
            at += count;
        } else {
            take_pixel(e, code, pixel);
            ++at;
        }
    }
    finish(e, code);
    return true;
}

// The same for `size` pixels of the fast run but for those of `changed`.
bool encode_changes(Encoder& e, size_t size, std::span<const uint32_t> changed, int limit) {
    put_code(e, e.clear);
    int code = -1;
    size_t at = 0;
    auto run_to = [&](size_t place) {
        if (place > at && e.fast_run >= limit) return false;
        take_run(e, code, place - at);
        return true;
    };
    for (uint32_t entry : changed) {
        size_t place = entry >> 8;
        int pixel = static_cast<int>(entry & 0xFF);
        if (!run_to(place) || pixel >= limit) return false;
        take_pixel(e, code, pixel);
        at = place + 1;
    }
    if (!run_to(size)) return false;
    finish(e, code);
    return true;
}

// The most bytes the data of an image of `pixel_count` pixels can take: a code for each pixel,
// 12 bits wide, a clear code for each table's worth, the first clear and the end.
size_t most_bytes(size_t pixel_count) {
    size_t codes = pixel_count + pixel_count / (max_codes - 258) + 3;
    return codes * max_width / 8 + 8;
}

Encoder& encoder_for(int root_bits, int fast_run, size_t pixel_count) {
    static Encoder e;
    if (e.root_bits != root_bits || e.child.empty()) {
        e.root_bits = root_bits;
        e.clear = 1 << root_bits;
        e.child.assign(static_cast<size_t>(max_codes) << root_bits, 0);
        e.added_count = 0;
    }
    e.fast_run = fast_run;
    e.bits = 0;
    e.bit_count = 0;
    if (e.bytes.size() < most_bytes(pixel_count)) e.bytes.resize(most_bytes(pixel_count));
    e.byte_count = 0;
    reset_table(e);
    return e;
}

// The bits of the colour table the image's data indexes; 0 when it has none.
int table_bits(const GifFileType* gif) {
    if (gif->Image.ColorMap) return gif->Image.ColorMap->BitsPerPixel;
    return gif->SColorMap ? gif->SColorMap->BitsPerPixel : 0;
}

// Writes the encoded bytes as data sub-blocks of at most 255 bytes and their terminator.
bool put_blocks(GifFileType* gif, std::span<const uint8_t> bytes, int root_bits) {
    GifByteType block[256];
    for (size_t at = 0; at < bytes.size(); at += 255) {
        size_t length = std::min<size_t>(255, bytes.size() - at);
        block[0] = static_cast<GifByteType>(length);
        std::memcpy(block + 1, &bytes[at], length);
        int result = at == 0 ? EGifPutCode(gif, root_bits, block) : EGifPutCodeNext(gif, block);
        if (result == GIF_ERROR) return false;
    }
    return EGifPutCodeNext(gif, nullptr) != GIF_ERROR;
}

// EGifPutImageDesc has written the minimum code size byte: the table's bits, 2 at least, as GIF
// has no smaller code size. The encoder starts from the same size.
template <typename Encode>
bool put_encoded(GifFileType* gif, int fast_run, size_t pixel_count, Encode encode_with) {
    int colour_bits = table_bits(gif);
    if (colour_bits == 0) return false;
    int root_bits = std::max(2, colour_bits);
    Encoder& e = encoder_for(root_bits, fast_run, pixel_count);
    return encode_with(e, 1 << colour_bits) &&
           put_blocks(gif, std::span(e.bytes).first(e.byte_count), root_bits);
}

}  // namespace

bool put_lzw_image(GifFileType* gif, std::span<const uint8_t> pixels, int fast_run) {
    return put_encoded(gif, fast_run, pixels.size(),
                       [&](Encoder& e, int limit) { return encode(e, pixels, limit); });
}

bool put_lzw_changes(GifFileType* gif, size_t size, std::span<const uint32_t> changed,
                     int fast_run) {
    return put_encoded(gif, fast_run, size, [&](Encoder& e, int limit) {
        return encode_changes(e, size, changed, limit);
    });
}
