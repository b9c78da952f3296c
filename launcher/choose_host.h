// The one place that knows every host.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"

// The host settings.display names; by default a window, else the terminal, else none, falling
// back silently. Null when the host asked for cannot be opened.
std::unique_ptr<Host> choose_host(const HostSettings& settings);
// Why the host settings.display names could not be opened, for the error report.
std::string host_open_error(const HostSettings& settings);

// Whether --display may name the host `name`.
bool is_display_name(std::string_view name);
// The names --display takes, in the order of the hosts' table, each after the one before with
// `separator` between them and `last_separator` before the last ("window|...|none").
std::string display_names(std::string_view separator, std::string_view last_separator);
