// The window host (SDL2) is not built yet: no window can be opened.
#include "platform/host/host.h"

std::unique_ptr<Host> make_window_host(const HostSettings&) { return nullptr; }
