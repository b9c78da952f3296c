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

// A chain's room is first_chain_room places, doubled whenever it is full: so it is full when its
// length is a power of two from first_chain_room on, and needs no field of its own.
struct Chain {
    uint16_t start = 0;  // its first code's place in the pool
    uint16_t length = 0;
};

static_assert(chain_pool_size <= 1 << 16, "a place in the pool fits a Chain's start");

struct Encoder {
    int root_bits = 2;  // the minimum code size
    int clear = 4;
    // [pixel << 12 | code] (child_slot): the longer string's code, or 0. Ordered by pixel so that
    // the few colours an image mostly holds keep the slots looked at within a few lines of cache,
    // and sized for every index so that a change of table size between images needs no new
    // table. Strings that end in the fast-run index are found through their chains, never here.
    std::vector<uint16_t> child;
    std::array<uint32_t, max_codes> added{};  // the child slot of each code added since the clear
    int added_count = 0;
    int next = 6;
    int width = 3;    // of the next code: the bits of next - 1, at most 12
    int grow_at = 9;  // the next code at which the codes grow a bit wider, or the table is full
    // A string s and the strings s, sF, sFF, ... (F the fast-run index) that the table holds form
    // a chain: a greedy parse adds sF^(k+1) only after sF^k, so a chain only grows at its end,
    // and a run of F after any string is followed to its end in one step. A run always follows a
    // pixel not of F (or starts the image, or follows the end of a chain, each at F itself), so
    // it starts at a chain's first string: the strings inside chains need no place of their own.
    std::array<Chain, max_codes> chains{};  // [first code]
    std::array<uint16_t, chain_pool_size> pool{};
    uint32_t pool_used = 0;
    int fast_run = -1;
    uint64_t bits = 0;  // the bits not yet in a whole word
    int bit_count = 0;
    std::vector<uint64_t> words;  // room for the most an image can take, of which word_count hold
    size_t word_count = 0;
};

inline uint32_t child_slot(int code, int pixel) {
    static_assert(max_codes == 1 << 12);
    return static_cast<uint32_t>(pixel) << 12 | static_cast<uint32_t>(code);
}

// Codes fill a 64-bit word from its lowest bit; a full word is stored whole. The buffer is of
// words, not bytes: a byte store could change any of the encoder's fields as far as the compiler
// knows, so each code would read them all again.
inline void put_code(Encoder& e, int code) {
    e.bits |= static_cast<uint64_t>(code) << e.bit_count;
    e.bit_count += e.width;
    if (e.bit_count >= 64) {
        e.words[e.word_count++] = e.bits;
        e.bit_count -= 64;
        // The code's bits that did not fit; none when it ended the word (a shift by 64 is
        // undefined).
        e.bits = e.bit_count == 0 ? 0 : static_cast<uint64_t>(code) >> (e.width - e.bit_count);
    }
}

void start_chain(Encoder& e, int code) {
    e.chains[code] = {static_cast<uint16_t>(e.pool_used), 1};
    e.pool[e.pool_used] = static_cast<uint16_t>(code);
    e.pool_used += first_chain_room;
}

void reset_table(Encoder& e) {
    for (int at = 0; at < e.added_count; ++at) e.child[e.added[at]] = 0;
    e.added_count = 0;
    e.next = e.clear + 2;
    e.width = e.root_bits + 1;
    e.grow_at = (1 << e.width) + 1;
    e.pool_used = 0;
    if (e.fast_run < 0) return;  // no runs: no chains
    for (int root = 0; root < e.clear; ++root) start_chain(e, root);
}

// The codes grow when the decoder's table will hold 1 << width of them, and the table is
// cleared when full.
void widen_or_clear(Encoder& e) {
    if (e.next == max_codes) {
        put_code(e, e.clear);
        reset_table(e);
        return;
    }
    ++e.width;
    e.grow_at = e.width < max_width ? (1 << e.width) + 1 : max_codes;
}

// The table holds one more code.
inline void count_code(Encoder& e) {
    if (++e.next == e.grow_at) widen_or_clear(e);
}

// Appends the next code to the chain, moving the chain when it is full.
inline void append_to_chain(Encoder& e, Chain& chain) {
    if (chain.length >= first_chain_room && (chain.length & (chain.length - 1)) == 0) {
        std::copy_n(&e.pool[chain.start], chain.length, &e.pool[e.pool_used]);
        chain.start = static_cast<uint16_t>(e.pool_used);
        e.pool_used += 2u * chain.length;
    }
    e.pool[chain.start + chain.length] = static_cast<uint16_t>(e.next);
    ++chain.length;
}

// Writes `code` and adds its string and `pixel`, not of the fast run, as the next code.
void emit_with_pixel(Encoder& e, int code, int pixel) {
    put_code(e, code);
    uint32_t slot = child_slot(code, pixel);
    e.child[slot] = static_cast<uint16_t>(e.next);
    e.added[e.added_count++] = slot;
    if (e.fast_run >= 0) start_chain(e, e.next);
    count_code(e);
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

// Parses a run of `count` fast-run pixels that follows the string of `code`, the first of its
// chain; returns the code of the string left at the end. Where the run passes the end of the
// chain, the chain's last code is written, the chain grows by it and a fast-run pixel, and the
// parse goes on from F.
inline int parse_run(Encoder& e, int code, size_t count) {
    for (;;) {
        Chain& chain = e.chains[code];
        size_t after = chain.length - 1u;  // the chain's codes after its first
        if (count <= after) return e.pool[chain.start + count];
        put_code(e, e.pool[chain.start + after]);
        append_to_chain(e, chain);
        count_code(e);
        code = e.fast_run;
        count -= after + 1;
    }
}

// The string parsed so far, `code` (-1 before the first pixel), and one pixel not of the fast
// run: the code of the string parsed after it.
inline int take_pixel(Encoder& e, int code, int pixel) {
    if (code < 0) return pixel;
    int longer = e.child[child_slot(code, pixel)];
    if (longer != 0) return longer;
    emit_with_pixel(e, code, pixel);
    return pixel;
}

// The same for `count` pixels of the fast run, at least one.
inline int take_run(Encoder& e, int code, size_t count) {
    if (code < 0) {
        code = e.fast_run;
        --count;
    }
    return parse_run(e, code, count);
}

// Writes the string left at the end (which adds no string but counts as one to the decoder),
// the end code and the last bits.
void finish(Encoder& e, int code) {
    if (code >= 0) {
        put_code(e, code);
        count_code(e);
    }
    put_code(e, e.clear + 1);
    e.words[e.word_count] = e.bits;
}

// The bytes the encoder wrote.
std::span<const uint8_t> written_bytes(const Encoder& e) {
    size_t count = 8 * e.word_count + static_cast<size_t>(e.bit_count + 7) / 8;
    return {reinterpret_cast<const uint8_t*>(e.words.data()), count};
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
            code = take_run(e, code, count);
            at += count;
        } else {
            code = take_pixel(e, code, pixel);
            ++at;
        }
    }
    finish(e, code);
    return true;
}

// The same for `size` pixels of the fast run but for those of `changed`; a changed pixel of the
// fast run belongs to the run around it.
bool encode_changes(Encoder& e, size_t size, std::span<const uint32_t> changed, int limit) {
    put_code(e, e.clear);
    bool runs_fit = e.fast_run < limit;
    int code = -1;
    size_t at = 0;
    for (uint32_t entry : changed) {
        size_t place = entry >> 8;
        int pixel = static_cast<int>(entry & 0xFF);
        if (pixel >= limit) return false;
        if (pixel == e.fast_run) continue;  // part of the run to the next pixel
        if (place > at) {
            if (!runs_fit) return false;
            code = take_run(e, code, place - at);
        }
        code = take_pixel(e, code, pixel);
        at = place + 1;
    }
    if (size > at) {
        if (!runs_fit) return false;
        code = take_run(e, code, size - at);
    }
    finish(e, code);
    return true;
}

// The most words the data of an image of `pixel_count` pixels can take: a code for each pixel,
// 12 bits wide, a clear code for each table's worth, the first clear and the end, and the last
// word begun.
size_t most_words(size_t pixel_count) {
    size_t codes = pixel_count + pixel_count / (max_codes - 258) + 3;
    return codes * max_width / 64 + 1;
}

Encoder& encoder_for(int root_bits, int fast_run, size_t pixel_count) {
    static Encoder e;
    if (e.child.empty()) e.child.assign(static_cast<size_t>(max_codes) * 256, 0);
    e.root_bits = root_bits;
    e.clear = 1 << root_bits;
    e.fast_run = fast_run;
    e.bits = 0;
    e.bit_count = 0;
    if (e.words.size() < most_words(pixel_count)) e.words.resize(most_words(pixel_count));
    e.word_count = 0;
    reset_table(e);
    return e;
}

// GifFile::put_image has written the minimum code size byte: the table's bits, 2 at least, as
// GIF has no smaller code size. The encoder starts from the same size.
template <typename Encode>
bool put_encoded(GifFile& gif, int fast_run, size_t pixel_count, Encode encode_with) {
    int colour_bits = gif.image_table_bits();
    if (colour_bits == 0) return false;
    int root_bits = std::max(2, colour_bits);
    Encoder& e = encoder_for(root_bits, fast_run, pixel_count);
    if (!encode_with(e, 1 << colour_bits)) return false;
    gif.put_data(written_bytes(e));
    return gif.error() == 0;
}

}  // namespace

bool put_lzw_image(GifFile& gif, std::span<const uint8_t> pixels, int fast_run) {
    return put_encoded(gif, fast_run, pixels.size(),
                       [&](Encoder& e, int limit) { return encode(e, pixels, limit); });
}

bool put_lzw_changes(GifFile& gif, size_t size, std::span<const uint32_t> changed, int fast_run) {
    return put_encoded(gif, fast_run, size, [&](Encoder& e, int limit) {
        return encode_changes(e, size, changed, limit);
    });
}
