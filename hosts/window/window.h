// The window host: SDL2 on the desktop, or an existing X window in screen-saver mode.
#pragma once

#include <memory>

#include "platform/host.h"

// Null when no window can be opened.
std::unique_ptr<Host> make_window_host(const HostSettings& settings);
