// The terminal host: the screen drawn with characters and colours on standard output.
#pragma once

#include <memory>

#include "platform/host.h"

// Null when standard output is not a terminal.
std::unique_ptr<Host> make_terminal_host(const HostSettings& settings);
