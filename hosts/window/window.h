// The window host: SDL2 on the desktop, or an existing X window in screen-saver mode.
#pragma once

#include "hosts/host_settings.h"

// The window, or why it could not open: SDL's reason and the video driver it tried.
HostOpening make_window_host(const HostSettings& settings);
