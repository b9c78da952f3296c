// Screen-saver mode settled once the options are read.
#pragma once

#include <string>

#include "launcher/host_options.h"

// A window named by option is used; -root, or no saver option at all, means the window the
// daemon names in daemon_window (XSCREENSAVER_WINDOW; null when unset), else -root means the
// root window. Saver mode shows the machine in that window, under the saver's rules, which the
// overlay always has. Returns an error message, or "".
std::string settle_saver_window(HostOptions& options, const char* daemon_window);
