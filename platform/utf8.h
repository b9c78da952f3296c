// UTF-8, the encoding of terminals, window text input and the files a user edits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends the UTF-8 bytes of c.
void append_utf8(std::string& out, char32_t c);
// Bytes a UTF-8 sequence takes by its lead byte (1 for ASCII); 0 for a byte that cannot lead one.
size_t utf8_sequence_length(uint8_t lead);
// Decodes one character at position i and moves i past it; false for a malformed sequence
// (a stray continuation byte, a truncated or overlong sequence, a surrogate, past U+10FFFF).
bool next_utf8(std::string_view text, size_t& i, char32_t& c);
// The text with what a terminal would act on escaped, for messages that show names and file
// contents: control characters (C0, DEL, C1) and bytes that are not valid UTF-8 become \xNN.
std::string printable_text(std::string_view text);
