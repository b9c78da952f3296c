// GIF's LZW: a greedy parse into a table of at most 4096 strings, cleared when it fills; codes
// are packed least significant bit first, each as wide as the decoder expects from the number
// of strings it knows. The decoder adds each string one code later than the encoder, so a code
// is written in the width of the encoder's table before the string it adds.
#include "capture/gif_lzw.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr int max_codes = 4096;
constexpr int max_width = 12;

struct Encoder {
    int root_bits = 2;  // the minimum code size
    int clear = 4;
    std::vector<uint16_t> child;  // [code << root_bits | pixel]: the longer string's code, or 0
    std::vector<uint32_t> added;  // the child slot of each code added since the last clear
    int next = 6;
    // A string s and the strings s, sF, sFF, ... (F the fast-run index) that the table holds form
    // a chain: a greedy parse adds sF^(k+1) only after sF^k, so a chain only grows at its end,
    // and a run of F after any string is followed to its end in one step. The chain of a code
    // is named by its first code, the string without its trailing run.
    std::vector<std::vector<uint16_t>> chains;  // [first code]: the codes of the chain in order
    std::vector<uint16_t> chain_of;             // [code]: the first code of its chain
    std::vector<uint16_t> place_in_chain;       // [code]: the length of its trailing run
    std::vector<uint16_t> chains_started;       // the first codes of chains added since the clear
    int fast_run = -1;
    uint64_t bits = 0;  // written to the bytes 32 at a time
    int bit_count = 0;
    std::vector<uint8_t> bytes;
};

void put_code(Encoder& e, int code) {
    int width =
        std::min(max_width, static_cast<int>(std::bit_width(static_cast<unsigned>(e.next - 1))));
    e.bits |= static_cast<uint64_t>(code) << e.bit_count;
    e.bit_count += width;
    if (e.bit_count >= 32) {
        const uint8_t word[4] = {static_cast<uint8_t>(e.bits), static_cast<uint8_t>(e.bits >> 8),
                                 static_cast<uint8_t>(e.bits >> 16),
                                 static_cast<uint8_t>(e.bits >> 24)};
        e.bytes.insert(e.bytes.end(), word, word + 4);
        e.bits >>= 32;
        e.bit_count -= 32;
    }
}

void start_chain(Encoder& e, int code) {
    e.chains[code].assign(1, static_cast<uint16_t>(code));
    e.chain_of[code] = static_cast<uint16_t>(code);
    e.place_in_chain[code] = 0;
}

void reset_table(Encoder& e) {
    for (uint32_t slot : e.added) e.child[slot] = 0;
    e.added.clear();
    e.next = e.clear + 2;
    for (uint16_t first : e.chains_started) e.chains[first].clear();
    e.chains_started.clear();
    if (e.fast_run < 0) return;  // no runs: no chains
    for (int root = 0; root < e.clear; ++root) start_chain(e, root);
}

// The new code `added`, the string of `code` and `pixel`, into the chains.
void chain_new_code(Encoder& e, int code, int pixel, int added) {
    if (e.fast_run < 0) return;
    if (pixel != e.fast_run) {
        start_chain(e, added);
        e.chains_started.push_back(static_cast<uint16_t>(added));
        return;
    }
    uint16_t first = e.chain_of[code];
    e.chains[first].push_back(static_cast<uint16_t>(added));
    e.chain_of[added] = first;
    e.place_in_chain[added] = static_cast<uint16_t>(e.place_in_chain[code] + 1);
}

// Writes the code of the string parsed so far, adds that string and `pixel` as a new string
// (none at the end of the data) and clears the table when it is full.
void emit(Encoder& e, int code, int pixel) {
    put_code(e, code);
    if (pixel >= 0) {
        uint32_t slot = static_cast<uint32_t>(code) << e.root_bits | static_cast<uint32_t>(pixel);
        e.child[slot] = static_cast<uint16_t>(e.next);
        e.added.push_back(slot);
        chain_new_code(e, code, pixel, e.next);
    }
    if (++e.next == max_codes) {
        put_code(e, e.clear);
        reset_table(e);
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
        const std::vector<uint16_t>& chain = e.chains[e.chain_of[code]];
        size_t place = e.place_in_chain[code];
        size_t step = std::min(count, chain.size() - 1 - place);
        code = chain[place + step];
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
        e.bytes.push_back(static_cast<uint8_t>(e.bits));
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

Encoder& encoder_for(int root_bits, int fast_run) {
    static Encoder e;
    if (e.root_bits != root_bits || e.child.empty()) {
        e.root_bits = root_bits;
        e.clear = 1 << root_bits;
        e.child.assign(static_cast<size_t>(max_codes) << root_bits, 0);
        e.added.clear();
        e.chains.assign(max_codes, {});
        e.chain_of.assign(max_codes, 0);
        e.place_in_chain.assign(max_codes, 0);
        e.chains_started.clear();
    }
    e.fast_run = fast_run;
    e.bits = 0;
    e.bit_count = 0;
    e.bytes.clear();
    reset_table(e);
    return e;
}

// The bits of the colour table the image's data indexes; 0 when it has none.
int table_bits(const GifFileType* gif) {
    if (gif->Image.ColorMap) return gif->Image.ColorMap->BitsPerPixel;
    return gif->SColorMap ? gif->SColorMap->BitsPerPixel : 0;
}

// Writes the encoded bytes as data sub-blocks of at most 255 bytes and their terminator.
bool put_blocks(GifFileType* gif, const std::vector<uint8_t>& bytes, int root_bits) {
    GifByteType block[256];
    for (size_t at = 0; at < bytes.size(); at += 255) {
        size_t length = std::min<size_t>(255, bytes.size() - at);
        block[0] = static_cast<GifByteType>(length);
        std::memcpy(block + 1, bytes.data() + at, length);
        int result = at == 0 ? EGifPutCode(gif, root_bits, block) : EGifPutCodeNext(gif, block);
        if (result == GIF_ERROR) return false;
    }
    return EGifPutCodeNext(gif, nullptr) != GIF_ERROR;
}

// EGifPutImageDesc has written the minimum code size byte: the table's bits, 2 at least, as GIF
// has no smaller code size. The encoder starts from the same size.
template <typename Encode>
bool put_encoded(GifFileType* gif, int fast_run, Encode encode_with) {
    int colour_bits = table_bits(gif);
    if (colour_bits == 0) return false;
    int root_bits = std::max(2, colour_bits);
    Encoder& e = encoder_for(root_bits, fast_run);
    return encode_with(e, 1 << colour_bits) && put_blocks(gif, e.bytes, root_bits);
}

}  // namespace

bool put_lzw_image(GifFileType* gif, std::span<const uint8_t> pixels, int fast_run) {
    return put_encoded(gif, fast_run,
                       [&](Encoder& e, int limit) { return encode(e, pixels, limit); });
}

bool put_lzw_changes(GifFileType* gif, size_t size, std::span<const uint32_t> changed,
                     int fast_run) {
    return put_encoded(gif, fast_run, [&](Encoder& e, int limit) {
        return encode_changes(e, size, changed, limit);
    });
}
