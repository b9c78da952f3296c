// The one place that knows every host.
#pragma once

#include <string>
#include <string_view>

#include "hosts/host_settings.h"

// The host settings.display names, or why it could not open; by default a window, else the
// terminal, else none, falling back silently.
HostOpening choose_host(const HostSettings& settings);

// Whether --display may name the host `name`.
bool is_display_name(std::string_view name);
// The names --display takes, in the order of the hosts' table, each after the one before with
// `separator` between them and `last_separator` before the last ("window|...|none").
std::string display_names(std::string_view separator, std::string_view last_separator);
