// What the bytes of a raw terminal become in the PC keyboard buffer.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"

struct TerminalKeys {
    std::vector<PcKey> keys;
    // The host keys F7, F8, F9 and F12 (as xterm, rxvt, the Linux console and tmux send them,
    // any modifier): slower, faster, freeze, screenshot. They never become keys.
    std::vector<HostEventKind> requests;
    bool interrupt = false;  // Ctrl-C came: the program ends as on SIGINT
    size_t consumed = 0;     // bytes used; the rest is an unfinished sequence to read again
};

// Bytes read from a raw terminal as keys. An Esc, an escape sequence or a UTF-8 character cut
// off at the end is left unconsumed unless input_at_rest (nothing more came): then a lone Esc is
// the Esc key and an unfinished sequence is dropped.
TerminalKeys translate_terminal_bytes(std::string_view bytes, bool input_at_rest);
