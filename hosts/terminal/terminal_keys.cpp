/*
 * Walks the terminal's bytes from front to back, turning each control byte, escape sequence or
 * UTF-8 character into keys, host requests or an interrupt. The position is result.consumed
 * itself, so every return leaves it at the first unread byte, and the caller can offer the
 * remainder again with more input behind it.
 */
#include "hosts/terminal/terminal_keys.h"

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
    // The number starts after ESC [ and stops at the modifier or the tilde: both ESC [ 20 ~ and
    // ESC [ 20 ; 5 ~ give 20.
    std::string_view number = sequence.substr(2, sequence.find_first_of(";~") - 2);
    if (number == "18") return HostEventKind::slower;
    if (number == "19") return HostEventKind::faster;
    if (number == "20") return HostEventKind::freeze;
    if (number == "24") return HostEventKind::screenshot;
    return std::nullopt;
}

// Length of the escape sequence at the start of bytes (ESC [ ... final, or ESC O final);
// 0 when it is cut off.
size_t sequence_length(std::string_view bytes) {
    // Reads the second byte unchecked, so the caller must have at least two.
    if (bytes[1] == 'O') return bytes.size() >= 3 ? 3 : 0;
    for (size_t i = 2; i < bytes.size(); ++i) {
        auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte >= 0x40 && byte <= 0x7E) return i + 1;
        // The offending byte is left to be read afresh, so a Ctrl-C inside a broken sequence still
        // interrupts. The length is at least 2 here, so the caller always moves on.
        if (byte < 0x20 || byte > 0x3F) return i;  // malformed: ends before this byte
    }
    return 0;
}

}  // namespace

TerminalKeys translate_terminal_bytes(std::string_view bytes, bool input_at_rest) {
    TerminalKeys result;
    size_t& at = result.consumed;
    while (at < bytes.size()) {
        std::string_view rest = bytes.substr(at);
        auto byte = static_cast<uint8_t>(rest[0]);
        if (byte == 3) {
            result.interrupt = true;
            ++at;
            // Bytes after the Ctrl-C stay unconsumed.
            return result;
        }
        if (byte == 27) {
            if (rest.size() == 1) {
                if (!input_at_rest) return result;
                result.keys.push_back(pc_key::esc);
                ++at;
                continue;
            }
            // No sequence starts here: the Esc stands alone and the next byte is translated in the
            // following round, so ESC x gives Esc and then x.
            if (rest[1] != '[' && rest[1] != 'O') {
                result.keys.push_back(pc_key::esc);
                ++at;
                continue;
            }
            size_t length = sequence_length(rest);
            if (length == 0) {
                if (input_at_rest) at = bytes.size();
                return result;
            }
            if (auto request = host_request(rest.substr(0, length)))
                result.requests.push_back(*request);
            PcKey key = sequence_key(rest[length - 1]);
            // A complete sequence with no key of its own is still consumed, so its bytes do not
            // turn up as typed characters.
            if (key.scan != 0) result.keys.push_back(key);
            at += length;
            continue;
        }
        if (byte < 0x80) {
            result.keys.push_back(byte < 0x20 || byte == 127 ? control_key(byte) : PcKey{byte, 0});
            ++at;
            continue;
        }
        size_t length = utf8_sequence_length(byte);
        if (length == 0) {
            // A byte that cannot start a UTF-8 character is skipped by itself, and reading resumes
            // at the next one.
            ++at;
            continue;
        }
        if (rest.size() < length) {
            if (input_at_rest) at = bytes.size();
            return result;
        }
        for (PcKey key : translate_text_input(rest.substr(0, length))) result.keys.push_back(key);
        at += length;
    }
    return result;
}
