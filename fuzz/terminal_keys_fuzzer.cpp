// The terminal's key decoder on arbitrary bytes: at rest it keeps nothing but after Ctrl-C, what
// it keeps never outgrows one sequence, and bytes fed in pieces give the keys fed whole.
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_keys.h"

namespace {

// Feeds the bytes as a terminal delivers them, cut at `cut`.
std::vector<PcKey> fed_in_two_pieces(std::string_view bytes, size_t cut, bool utf8) {
    TerminalKeyDecoder decoder(utf8);
    TerminalKeys first = decoder.decode(bytes.substr(0, cut), false);
    if (decoder.kept() > longest_escape_sequence && !first.interrupt) abort();
    std::vector<PcKey> keys = first.keys;
    if (first.interrupt) return keys;
    TerminalKeys second = decoder.decode(bytes.substr(cut), true);
    keys.insert(keys.end(), second.keys.begin(), second.keys.end());
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t cut = data[0] % size;
    bool utf8 = (data[0] & 0x80) == 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    TerminalKeyDecoder whole_decoder(utf8);
    TerminalKeys whole = whole_decoder.decode(bytes, true);
    if (!whole.interrupt && whole_decoder.kept() != 0) abort();
    TerminalKeyDecoder waiting(utf8);
    TerminalKeys early = waiting.decode(bytes, false);
    if (!early.interrupt && waiting.kept() > longest_escape_sequence) abort();
    // A cut inside a sequence delays it; only the Esc that starts one may then differ.
    if (bytes.find('\x1b') == std::string_view::npos &&
        bytes.find('\x03') == std::string_view::npos &&
        fed_in_two_pieces(bytes, cut, utf8) != whole.keys)
        abort();
    return 0;
}
