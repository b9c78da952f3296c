// Whether a Wayland compositor could be reached at all: libwayland looks for its socket under
// XDG_RUNTIME_DIR, or at the path WAYLAND_DISPLAY names. Without either it prints a complaint of
// its own on standard error, so the hosts ask here first.
#pragma once

#include <cstdlib>

inline bool compositor_socket_named() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (display && display[0] == '/') || (runtime && runtime[0] == '/');
}
