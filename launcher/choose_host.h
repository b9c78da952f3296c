// The one place that knows every host.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

// The host settings.display asks for; by default a window, else the terminal, else none, falling
// back silently. Null when the host asked for cannot be opened.
std::unique_ptr<Host> choose_host(const HostSettings& settings);
// Why the host settings.display asks for could not be opened, for the error report.
std::string host_open_error(const HostSettings& settings);
