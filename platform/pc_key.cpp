#include "platform/pc_key.h"

#include "platform/cp866.h"
#include "platform/utf8.h"

namespace {

// One character in the DOS code page as a key; nothing for one it lacks.
void push_character(std::string_view utf8, std::vector<PcKey>& keys) {
    std::string bytes;
    if (!utf8_to_cp866(utf8, bytes) || bytes.size() != 1) return;
    if (bytes[0] == '?' && utf8 != "?") return;  // not in the code page
    keys.push_back({static_cast<uint8_t>(bytes[0]), 0});
}

}  // namespace

std::string key_text(PcKey key) {
    if (key.ascii != 0) return std::string(1, static_cast<char>(key.ascii));
    return std::string{'\0', static_cast<char>(key.scan)};
}

std::vector<PcKey> translate_text_input(std::string_view utf8) {
    std::vector<PcKey> keys;
    size_t at = 0;
    while (at < utf8.size()) {
        size_t length = utf8_sequence_length(static_cast<uint8_t>(utf8[at]));
        if (length == 0 || at + length > utf8.size()) break;
        push_character(utf8.substr(at, length), keys);
        at += length;
    }
    return keys;
}
