/*
 * Makes a pixel buffer that the program draws into and the compositor reads, both through one
 * anonymous memory file. The mark set by attached() stays until the compositor's release event
 * reaches the listener, which clears it through released(). The constructor returns early when the
 * memory cannot be had, so the destructor checks each resource before freeing it.
 */
#include "hosts/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr wl_buffer_listener release_listener = {
    .release = [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->released(); },
};

}  // namespace

ShmBuffer::ShmBuffer(wl_shm* shm, int width, int height) {
    int pitch = width * static_cast<int>(sizeof(uint32_t));
    bytes = static_cast<size_t>(pitch) * height;
    int file = memfd_create("wayland-pixels", MFD_CLOEXEC);
    if (file < 0) return;
    void* mapped = MAP_FAILED;
    // The new file is empty, so it gets its size first: touching mapped pages past its end would
    // raise SIGBUS.
    if (ftruncate(file, static_cast<off_t>(bytes)) == 0)
        mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (mapped == MAP_FAILED) {
        close(file);
        return;
    }
    // A new file reads as zeros: every pixel starts black.
    pixels = {static_cast<uint32_t*>(mapped), pitch, width, height};
    wl_shm_pool* pool = wl_shm_create_pool(shm, file, static_cast<int32_t>(bytes));
    wayland_buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, pitch, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the memory: the pool and the file are no longer needed.
    wl_shm_pool_destroy(pool);
    close(file);
    // The listener keeps this object's address, so the object must not move while the buffer
    // lives.
    wl_buffer_add_listener(wayland_buffer, &release_listener, this);
}

ShmBuffer::~ShmBuffer() {
    if (wayland_buffer) wl_buffer_destroy(wayland_buffer);
    if (pixels.pixels) munmap(pixels.pixels, bytes);
}
