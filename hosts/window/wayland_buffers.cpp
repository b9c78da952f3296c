#include "hosts/window/wayland_buffers.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "hosts/wayland/shm_buffer.h"

// One buffer the compositor reads, and what of the picture it lacks: all of it (whole), or the
// rectangles that changed since it last had the picture (damage).
struct WaylandBuffers::Buffer {
    Buffer(wl_shm* shm, int width, int height) : memory(shm, width, height) {}
    ShmBuffer memory;
    bool whole = true;
    std::vector<PixelRect> damage;
};

namespace {

// Rectangles a buffer may lack before it is copied whole: beyond this many, one copy of the
// picture costs less than keeping count.
constexpr size_t most_damage_rects = 64;
// A compositor holds the buffer it shows and at most one it is about to show.
constexpr size_t most_buffers = 3;

void registry_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0)
        *static_cast<wl_shm**>(data) =
            static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}
void registry_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener{registry_global, registry_global_remove};

template <class Pixel>
Pixel* row_of(Pixel* pixels, int width, int y) {
    return pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
}

}  // namespace

WaylandBuffers::WaylandBuffers() = default;
WaylandBuffers::~WaylandBuffers() { close(); }

// The shared memory and the buffers' events go through a queue of the host's own, so that SDL's
// dispatching never runs into them and the host never dispatches SDL's: wl_shm is bound on that
// queue, and what is made from it comes there too.
bool WaylandBuffers::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    display = info.info.wl.display;
    surface = info.info.wl.surface;
    queue = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    wl_registry_add_listener(registry, &registry_listener, &shm);
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    if (!shm) {
        SDL_SetError("the Wayland compositor offers no shared memory (wl_shm)");
        return false;
    }
    return true;
}

void WaylandBuffers::close() {
    drop_buffers();
    if (shm) wl_shm_destroy(shm);
    if (queue) wl_event_queue_destroy(queue);
    shm = nullptr;
    queue = nullptr;
}

PixelTarget WaylandBuffers::picture(SDL_Window* window) {
    int pixel_width = 0, pixel_height = 0, logical_width = 0, logical_height = 0;
    SDL_GetWindowSizeInPixels(window, &pixel_width, &pixel_height);
    SDL_GetWindowSize(window, &logical_width, &logical_height);
    if (pixel_width != width || pixel_height != height)
        resize(pixel_width, pixel_height, logical_width);
    return {drawn.data(), width * static_cast<int>(sizeof(uint32_t)), width, height};
}

// SDL sizes the window in pixels as its logical size times the output's scale. A whole scale
// is the buffers' own; at a fractional one SDL has the compositor show the buffer at the
// window's logical size (a viewport), and the buffers keep scale 1.
void WaylandBuffers::resize(int pixel_width, int pixel_height, int logical_width) {
    drop_buffers();
    width = std::max(pixel_width, 0);
    height = std::max(pixel_height, 0);
    scale = logical_width > 0 ? std::max(width / logical_width, 1) : 1;
    drawn.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    surface_whole = true;
}

void WaylandBuffers::present(const std::vector<PixelRect>& changed) {
    if (changed.empty() || drawn.empty()) return;
    for (auto& buffer : buffers) {
        if (buffer->whole) continue;
        buffer->damage.insert(buffer->damage.end(), changed.begin(), changed.end());
        if (buffer->damage.size() > most_damage_rects) buffer->whole = true;
    }
    Buffer* buffer = free_buffer();
    if (!buffer) return;
    copy_in(*buffer);
    wl_surface_attach(surface, buffer->memory.buffer(), 0, 0);
    wl_surface_set_buffer_scale(surface, scale);
    damage_surface(surface_whole ? std::vector<PixelRect>{{0, 0, width, height}} : changed);
    wl_surface_commit(surface);
    wl_display_flush(display);
    buffer->memory.attached();
    buffer->whole = false;
    buffer->damage.clear();
    surface_whole = false;
}

// A buffer the compositor has let go of, a new one while there are few, else the first one
// released: the compositor lets one go once it shows the next.
WaylandBuffers::Buffer* WaylandBuffers::free_buffer() {
    auto released = [&] {
        auto found = std::find_if(buffers.begin(), buffers.end(),
                                  [](const auto& buffer) { return !buffer->memory.busy(); });
        return found == buffers.end() ? nullptr : found->get();
    };
    if (wl_display_dispatch_queue_pending(display, queue) < 0) return nullptr;
    if (Buffer* buffer = released()) return buffer;
    if (buffers.size() < most_buffers) return add_buffer();
    while (!released())
        if (wl_display_dispatch_queue(display, queue) < 0) return nullptr;
    return released();
}

WaylandBuffers::Buffer* WaylandBuffers::add_buffer() {
    auto buffer = std::make_unique<Buffer>(shm, width, height);
    if (!buffer->memory.buffer()) return nullptr;
    buffers.push_back(std::move(buffer));
    return buffers.back().get();
}

// What the buffer lacks of the picture: all of it, or the rectangles drawn since it had it.
void WaylandBuffers::copy_in(Buffer& buffer) const {
    uint32_t* to = buffer.memory.target().pixels;
    if (buffer.whole) {
        std::memcpy(to, drawn.data(), drawn.size() * sizeof(uint32_t));
        return;
    }
    const uint32_t* from = drawn.data();
    for (const PixelRect& rect : buffer.damage)
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            std::memcpy(row_of(to, width, y) + rect.x, row_of(from, width, y) + rect.x,
                        static_cast<size_t>(rect.width) * sizeof(uint32_t));
}

// In buffer pixels where the compositor takes them so (wl_surface 4), else in the surface's
// logical pixels, each rectangle widened to whole ones.
void WaylandBuffers::damage_surface(const std::vector<PixelRect>& changed) const {
    bool in_buffer_pixels = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >=
                            WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    for (const PixelRect& rect : changed) {
        if (in_buffer_pixels) {
            wl_surface_damage_buffer(surface, rect.x, rect.y, rect.width, rect.height);
            continue;
        }
        int left = rect.x / scale, top = rect.y / scale;
        int right = (rect.x + rect.width + scale - 1) / scale;
        int bottom = (rect.y + rect.height + scale - 1) / scale;
        wl_surface_damage(surface, left, top, right - left, bottom - top);
    }
}

// The compositor keeps what it needs of a buffer destroyed while it shows it.
void WaylandBuffers::drop_buffers() { buffers.clear(); }
