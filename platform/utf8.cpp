/*
 * Converts between code points and UTF-8 and escapes text for display. next_utf8 takes the
 * expected length from the lead byte, then checks the continuation bytes and the decoded value;
 * printable_text walks a text with it and escapes whatever it rejects.
 */
#include "platform/utf8.h"

#include <array>

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Six bits go into each continuation byte and the rest into the lead: U+20AC becomes E2 82
        // AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

size_t utf8_sequence_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    // 0x80 to 0xBF are continuation bytes; 0xC0 and 0xC1 could only lead overlong forms.
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 0;
}

// Needs i below text.size(). On failure i stays put, though c may already have changed.
bool next_utf8(std::string_view text, size_t& i, char32_t& c) {
    auto lead = static_cast<uint8_t>(text[i]);
    size_t length = utf8_sequence_length(lead);
    if (length == 0 || text.size() - i < length) return false;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 or 4.
    c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        auto next = static_cast<uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        c = (c << 6) | (next & 0x3F);
    }
    // Indexed by length; a smaller value is overlong, as E0 80 80 decodes to 0, below 0x800.
    constexpr std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += length;
    return true;
}

namespace {

void append_escaped(std::string& out, std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    for (char byte : bytes) {
        auto value = static_cast<uint8_t>(byte);
        out += {'\\', 'x', digits[value >> 4], digits[value & 0x0F]};
    }
}

}  // namespace

std::string printable_text(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        char32_t c = 0;
        bool valid = next_utf8(text, i, c);
        // Skipping a single byte guarantees progress and lets decoding resume at the next possible
        // lead.
        if (!valid) i = start + 1;
        std::string_view bytes = text.substr(start, i - start);
        if (!valid || c < 0x20 || (c >= 0x7F && c < 0xA0))
            append_escaped(out, bytes);
        else
            out += bytes;
    }
    return out;
}
