// What the bytes of a raw terminal become in the PC keyboard buffer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"

struct TerminalKeys {
    std::vector<PcKey> keys;
    // The host keys F6, F7, F8, F9, F10 and F12 (as xterm, rxvt, the Linux console and tmux
    // send them, any modifier): normal speed, slower, faster, freeze, record, screenshot. They
    // never become keys.
    std::vector<HostEventKind> requests;
    bool interrupt = false;  // Ctrl-C came: the program ends as on SIGINT
    // A sequence of a key the PC keyboard has no key for (F1, Insert) or of the mouse, which only
    // a saver takes; the terminal's answer to a question is none.
    bool other_input = false;
    // Whether anything the user did came: what ends a saver.
    bool any() const { return !keys.empty() || !requests.empty() || interrupt || other_input; }
};

// The longest escape sequence taken, ESC and final byte included; real keys and replies are far
// shorter. A longer one is dropped to its end, however long that is.
inline constexpr size_t longest_escape_sequence = 64;

// Turns the bytes a raw terminal sends into keys, read after read. Bytes are UTF-8, or in a
// terminal that is not, one CP866 character each. An Esc, an escape sequence or a UTF-8
// character cut off at the end of a read is kept for the next one unless input_at_rest (nothing
// more came): then a lone Esc is the Esc key and an unfinished sequence is dropped. What is kept
// never grows past one sequence, so a read costs what it brings.
class TerminalKeyDecoder {
public:
    explicit TerminalKeyDecoder(bool utf8 = true) : utf8_(utf8) {}
    TerminalKeys decode(std::string_view bytes, bool input_at_rest);
    // Bytes kept from earlier reads: an unfinished key, or what followed a Ctrl-C.
    size_t kept() const { return kept_.size(); }

private:
    std::string kept_;
    bool dropping_ = false;  // inside an overlong escape sequence, until its end
    bool utf8_;
};
