// The window host: SDL2 on the desktop, or an existing X window in screen-saver mode.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

// Null when no window can be opened; window_open_error() then says why.
std::unique_ptr<Host> make_window_host(const HostSettings& settings);
std::string window_open_error();
