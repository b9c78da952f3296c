// A picture the compositor reads from shared memory: 0xXXRRGGBB pixels (wl_shm's XRGB8888) in
// an anonymous file that both sides map, and whether the compositor still reads it. The
// buffer's events come on the queue of the wl_shm it is made from.
#pragma once

#include <wayland-client.h>

#include "hosts/window/scaled_picture.h"

class ShmBuffer {
public:
    // A black buffer of width x height pixels; buffer() is null when the memory could not be
    // had (errno says why).
    ShmBuffer(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return wayland_buffer; }
    PixelTarget target() const { return pixels; }
    // Attached and committed: the compositor may read it until it releases it.
    bool busy() const { return in_use; }
    void attached() { in_use = true; }
    void released() { in_use = false; }

private:
    wl_buffer* wayland_buffer = nullptr;
    PixelTarget pixels;
    size_t bytes = 0;
    bool in_use = false;
};
