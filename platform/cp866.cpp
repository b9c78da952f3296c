/*
 * Converts between CP866 bytes and Unicode in both directions from one set of tables. Decoding
 * picks a table or an offset by the byte's range; encoding searches that same decoding for a
 * match, so a changed table entry takes effect both ways. Control bytes are not symmetric: 0x0A
 * decodes to the glyph U+25D9, yet both that glyph and a plain line feed encode to 0x0A.
 */
#include "platform/cp866.h"

#include <array>
#include <utility>

#include "platform/utf8.h"

namespace {

// Bytes 0x00..0x1F shown as the PC's graphic symbols; byte 0 stays NUL, which shows as a blank.
constexpr std::array<char32_t, 32> low_symbols{
    U'\0',     U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Bytes 0xB0..0xDF: shades, box drawing and blocks.
constexpr std::array<char32_t, 48> box_drawing{
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
};

// Bytes 0xF0..0xFF: the letters beyond Russian, signs and the no-break space.
constexpr std::array<char32_t, 16> high_signs{
    U'\u0401', U'\u0451', U'\u0404', U'\u0454', U'\u0407', U'\u0457', U'\u040E', U'\u045E',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u2116', U'\u00A4', U'\u25A0', U'\u00A0',
};

uint8_t byte_for(char32_t c) {
    // ASCII, control characters included, is its own byte, so line ends and tabs survive.
    if (c < 0x80) return static_cast<uint8_t>(c);
    // Up to 256 decodings per character; U+0440, for one, is found at 0xE0.
    for (int byte = 0; byte < 256; ++byte)
        if (cp866_to_unicode(static_cast<uint8_t>(byte)) == c) return static_cast<uint8_t>(byte);
    return '?';
}

}  // namespace

char32_t cp866_to_unicode(uint8_t byte) {
    // The tests run in ascending order, and each subtraction relies on the earlier ones having
    // taken the lower bytes.
    if (byte < 0x20) return low_symbols[byte];
    if (byte == 0x7F) return U'\u2302';
    if (byte < 0x80) return byte;
    // The alphabet is split around the box drawing: 0x80..0xAF give U+0410..U+043F, and 0xE0..0xEF
    // carry on from U+0440.
    if (byte < 0xB0) return U'\u0410' + (byte - 0x80);
    if (byte < 0xE0) return box_drawing[byte - 0xB0];
    if (byte < 0xF0) return U'\u0440' + (byte - 0xE0);
    return high_signs[byte - 0xF0];
}

std::string cp866_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) append_utf8(out, cp866_to_unicode(static_cast<uint8_t>(b)));
    return out;
}

// On failure `bytes` keeps its old content, as the result is built apart and moved in last.
bool utf8_to_cp866(std::string_view utf8, std::string& bytes) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        // The loop has no increment of its own: next_utf8 moves `i` past the character it reads.
        if (!next_utf8(utf8, i, c)) return false;
        out += static_cast<char>(byte_for(c));
    }
    bytes = std::move(out);
    return true;
}
