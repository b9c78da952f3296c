// One output's layer surface: the picture drawn at the output's physical size (its logical
// size times its scale) into two shared-memory buffers in turn, each brought up to the screen
// from what it showed last, so a frame sends only the rectangles that changed.
#pragma once

#include <wayland-client.h>

#include <array>
#include <memory>
#include <vector>

#include "hosts/shown_picture.h"
#include "hosts/wayland/shm_buffer.h"
#include "hosts/window/scaled_picture.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

// What the host has bound of the compositor's globals, shared by every output's surface.
struct LayerGlobals {
    wl_compositor* compositor = nullptr;
    uint32_t compositor_version = 0;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layer_shell = nullptr;
};

// How the surfaces stand among the others: the overlay takes the keyboard and the pointer, the
// background takes no input at all.
struct LayerRole {
    zwlr_layer_shell_v1_layer layer = ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
    bool takes_input = true;
    const char* name = "";  // the surface's namespace, by which compositors' rules find it
};

class OutputSurface {
public:
    // For the output bound as output, the registry's global name; the surface is made once the
    // output has said its scale.
    OutputSurface(const LayerGlobals& globals, const LayerRole& role, wl_output* output,
                  uint32_t name);
    ~OutputSurface();
    OutputSurface(const OutputSurface&) = delete;
    OutputSurface& operator=(const OutputSurface&) = delete;

    uint32_t name() const { return global_name; }
    // The compositor closed the surface (its output is going): the host drops it.
    bool closed() const { return surface_closed; }
    // Draws what changed since the free buffer last showed the screen and commits it.
    void show();
    // Whether the surface needs a picture although the screen did not change (its first one,
    // a new size or scale, a buffer come free after a picture was held back); clears it.
    bool take_redraw();

private:
    struct Frame {
        std::unique_ptr<ShmBuffer> buffer;
        ShownPicture shown;
        ScaledPicture scaled;
        bool attached_once = false;
    };

    static const wl_output_listener output_listener;
    static const zwlr_layer_surface_v1_listener layer_listener;

    void make_surface();
    bool make_frames(int width, int height);
    Frame* free_frame();
    void commit(Frame& frame);

    const LayerGlobals& globals;
    LayerRole role;
    wl_output* output = nullptr;
    uint32_t global_name = 0;
    int scale = 1;
    bool output_done = false;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer_surface = nullptr;
    bool surface_closed = false;
    // The size the compositor gave, in logical pixels, and the configure not yet acknowledged.
    int logical_width = 0;
    int logical_height = 0;
    uint32_t unacked_serial = 0;
    bool unacked = false;
    bool redraw_wanted = false;
    bool held_back = false;
    // The buffers, and the scale they were made for: an output whose scale changes keeps its
    // physical size, but its buffers must say the new scale.
    std::array<Frame, 2> frames;
    int buffer_scale = 0;
    size_t last_drawn = 1;
    PixelRect box;
    std::vector<PixelRect> drawn;
};
