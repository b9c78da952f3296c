// The terminal host: the screen drawn with characters and colours on standard output.
#pragma once

#include "hosts/host_settings.h"

// The terminal on standard output, or why there is none.
HostOpening make_terminal_host(const HostSettings& settings);
