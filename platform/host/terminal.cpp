// The terminal host is not built yet: no terminal can be used.
#include "platform/host/host.h"

std::unique_ptr<Host> make_terminal_host(const HostSettings&) { return nullptr; }
