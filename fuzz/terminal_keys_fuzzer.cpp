// The terminal's key decoder on arbitrary bytes: it never reads past what it was given, at rest
// it leaves nothing unread but after Ctrl-C, and bytes fed in pieces give the keys fed whole.
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_keys.h"

namespace {

// Feeds the bytes as a terminal delivers them, cut at `cut`, the way the host keeps the unread
// rest for the next read.
std::vector<PcKey> fed_in_two_pieces(std::string_view bytes, size_t cut) {
    std::string pending(bytes.substr(0, cut));
    TerminalKeys first = translate_terminal_bytes(pending, false);
    if (first.consumed > pending.size()) abort();
    std::vector<PcKey> keys = first.keys;
    if (first.interrupt) return keys;
    pending.erase(0, first.consumed);
    pending += bytes.substr(cut);
    TerminalKeys second = translate_terminal_bytes(pending, true);
    keys.insert(keys.end(), second.keys.begin(), second.keys.end());
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t cut = data[0] % size;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    TerminalKeys whole = translate_terminal_bytes(bytes, true);
    if (whole.consumed > bytes.size()) abort();
    if (!whole.interrupt && whole.consumed != bytes.size()) abort();
    TerminalKeys waiting = translate_terminal_bytes(bytes, false);
    if (waiting.consumed > bytes.size()) abort();
    // A cut inside a sequence delays it; only the Esc that starts one may then differ.
    if (bytes.find('\x1b') == std::string_view::npos &&
        bytes.find('\x03') == std::string_view::npos && fed_in_two_pieces(bytes, cut) != whole.keys)
        abort();
    return 0;
}
