#include "hosts/terminal/terminal_keys.h"

#include <cstdint>
#include <optional>

#include "platform/utf8.h"

namespace {

PcKey control_key(uint8_t byte) {
    switch (byte) {
        case 13:
        case 10:
            return pc_key::enter;
        case 127:
        case 8:
            return pc_key::backspace;
        case 9:
            return pc_key::tab;
        default:
            // Other control bytes go through as their own code, so Ctrl-A is character 1 with scan
            // code 0.
            return {byte, 0};
    }
}

PcKey sequence_key(char final_byte) {
    switch (final_byte) {
        case 'A':
            return pc_key::up;
        case 'B':
            return pc_key::down;
        case 'C':
            return pc_key::right;
        case 'D':
            return pc_key::left;
        default:
            return {};
    }
}

// The host request of ESC [ number ~ (or ESC [ number ; modifier ~), if it is one.
std::optional<HostEventKind> host_request(std::string_view sequence) {
    if (sequence.back() != '~') return std::nullopt;
    std::string_view number = sequence.substr(2, sequence.find_first_of(";~") - 2);
    if (number == "17") return HostEventKind::normal_speed;
    if (number == "18") return HostEventKind::slower;
    if (number == "19") return HostEventKind::faster;
    if (number == "20") return HostEventKind::freeze;
    if (number == "21") return HostEventKind::record;
    if (number == "24") return HostEventKind::screenshot;
    return std::nullopt;
}

// ESC [ ? ... c: the terminal's device attributes, the one question the host asks it.
bool is_attributes_reply(std::string_view sequence) {
    return sequence.size() > 3 && sequence[2] == '?' && sequence.back() == 'c';
}

// What sequence_length gives for a sequence that runs on past the longest taken.
constexpr size_t overlong = SIZE_MAX;

bool is_parameter(uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool is_final(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// Length of the escape sequence at the start of bytes (ESC [ ... final, or ESC O final); 0 when
// it is cut off, overlong when it is longer than any taken.
size_t sequence_length(std::string_view bytes) {
    if (bytes[1] == 'O') return bytes.size() >= 3 ? 3 : 0;
    for (size_t i = 2; i < bytes.size(); ++i) {
        if (i == longest_escape_sequence) return overlong;
        auto byte = static_cast<uint8_t>(bytes[i]);
        if (is_final(byte)) return i + 1;
        if (!is_parameter(byte)) return i;  // malformed: ends before this byte
    }
    return 0;
}

// The bytes of an overlong sequence at the start of rest: its parameters and its final byte.
// Sets dropping while the sequence runs on to the end of rest.
size_t dropped_length(std::string_view rest, bool& dropping) {
    size_t end = 0;
    while (end < rest.size() && is_parameter(static_cast<uint8_t>(rest[end]))) ++end;
    dropping = end == rest.size();
    if (!dropping && is_final(static_cast<uint8_t>(rest[end]))) ++end;
    return end;
}

// The Latin command letters from the Cyrillic letters (CP866) on the same keys of the Russian
// layout: the programs take M and S from those keys whatever the layout.
PcKey latin_command_letter(PcKey key) {
    switch (key.ascii) {
        case 0xEC:  // ь
            return {'m', 0};
        case 0x9C:  // Ь
            return {'M', 0};
        case 0xEB:  // ы
            return {'s', 0};
        case 0x9B:  // Ы
            return {'S', 0};
        default:
            return key;
    }
}

// The bytes the escape at the start of rest takes, its key or request added to result; 0 when
// it is cut off and more may come.
size_t decode_escape(std::string_view rest, bool at_rest, bool& dropping, TerminalKeys& result) {
    if (rest.size() == 1 && !at_rest) return 0;
    if (rest.size() == 1 || (rest[1] != '[' && rest[1] != 'O')) {
        result.keys.push_back(pc_key::esc);
        return 1;
    }
    size_t length = sequence_length(rest);
    if (length == overlong)
        return longest_escape_sequence +
               dropped_length(rest.substr(longest_escape_sequence), dropping);
    if (length == 0) return at_rest ? rest.size() : 0;
    std::string_view sequence = rest.substr(0, length);
    std::optional<HostEventKind> request = host_request(sequence);
    PcKey key = sequence_key(rest[length - 1]);
    if (request) result.requests.push_back(*request);
    if (key.scan != 0) result.keys.push_back(key);
    if (!request && key.scan == 0 && !is_attributes_reply(sequence)) result.other_input = true;
    return length;
}

// The bytes the character at the start of rest takes, its key added to result; 0 when it is cut
// off and more may come.
size_t decode_character(std::string_view rest, bool at_rest, bool utf8, TerminalKeys& result) {
    auto byte = static_cast<uint8_t>(rest[0]);
    if (byte < 0x20 || byte == 127) {
        result.keys.push_back(control_key(byte));
        return 1;
    }
    if (byte < 0x80 || !utf8) {
        result.keys.push_back(latin_command_letter({byte, 0}));
        return 1;
    }
    size_t length = utf8_sequence_length(byte);
    if (length == 0) return 1;
    if (rest.size() < length) return at_rest ? rest.size() : 0;
    for (PcKey key : translate_text_input(rest.substr(0, length)))
        result.keys.push_back(latin_command_letter(key));
    return length;
}

}  // namespace

TerminalKeys TerminalKeyDecoder::decode(std::string_view bytes, bool input_at_rest) {
    kept_.append(bytes);
    std::string_view all = kept_;
    TerminalKeys result;
    size_t at = 0;
    while (at < all.size() && !result.interrupt) {
        std::string_view rest = all.substr(at);
        if (dropping_) {
            at += dropped_length(rest, dropping_);
            continue;
        }
        size_t used = 1;
        if (rest[0] == 3)
            result.interrupt = true;
        else if (rest[0] == 27)
            used = decode_escape(rest, input_at_rest, dropping_, result);
        else
            used = decode_character(rest, input_at_rest, utf8_, result);
        if (used == 0) break;
        at += used;
    }
    // A sequence that nothing more followed has ended, however it ended.
    if (input_at_rest) dropping_ = false;
    kept_.erase(0, at);
    return result;
}
