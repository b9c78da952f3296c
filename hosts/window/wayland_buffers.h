// The window's pixels on Wayland: shared-memory buffers the host attaches to the surface of
// SDL's window itself. SDL's own window surface there is a GL texture at the window's logical
// size, which a compositor scales up (smoothly) on a HiDPI output; these buffers are the
// window's physical pixels, and only the rectangles that changed are copied into a buffer and
// damaged, as on X.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/window/scaled_picture.h"

struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

class WaylandBuffers {
public:
    WaylandBuffers();
    WaylandBuffers(const WaylandBuffers&) = delete;
    WaylandBuffers& operator=(const WaylandBuffers&) = delete;
    ~WaylandBuffers();

    // Takes over the pixels of SDL's Wayland window; false, with SDL's error set, when the
    // compositor offers no shared memory.
    bool open(SDL_Window* window);
    void close();

    // The picture as the window shows it, in physical pixels: the host draws here. Of the
    // window's present size in pixels; a new size gives a new, empty picture.
    PixelTarget picture(SDL_Window* window);
    // Sends the rectangles of the picture drawn since the last time to the compositor.
    void present(const std::vector<PixelRect>& changed);

private:
    struct Buffer;

    void resize(int pixel_width, int pixel_height, int logical_width);
    Buffer* free_buffer();
    Buffer* add_buffer();
    void copy_in(Buffer& buffer) const;
    void damage_surface(const std::vector<PixelRect>& changed) const;
    void drop_buffers();

    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_event_queue* queue = nullptr;
    wl_shm* shm = nullptr;
    int width = 0;
    int height = 0;
    int scale = 1;
    // The picture drawn, whole: buffers take from it what they lack.
    std::vector<uint32_t> drawn;
    std::vector<std::unique_ptr<Buffer>> buffers;
    // The surface shows a buffer of another size, or none: the next one is damaged whole.
    bool surface_whole = true;
};
