// A Wayland compositor that takes layer surfaces and shows nothing: two outputs, OUT-1 and
// OUT-2, each 800x600 at scale 1; every layer surface is configured to its output's size and
// every buffer is released when the next one comes. On SIGUSR1 it closes the layer surfaces on
// OUT-2 and removes that output, as a compositor does when a monitor is unplugged. It says on
// standard output what its clients did: "buffer on OUT-1", "layer surface gone from OUT-2",
// "output OUT-2 released". `layer_compositor NAME` listens on the socket NAME in
// XDG_RUNTIME_DIR until it is killed.
#include <signal.h>
#include <wayland-server.h>

#include <cstdio>
#include <list>
#include <string>

#include "wlr-layer-shell-unstable-v1-server-protocol.h"

namespace {

constexpr int output_width = 800, output_height = 600;

struct Output {
    std::string name;
    wl_global* global = nullptr;
};

struct LayerSurface {
    wl_resource* resource = nullptr;
    wl_resource* surface = nullptr;
    Output* output = nullptr;
    bool configured = false;
};

struct Surface {
    LayerSurface* layer = nullptr;
    wl_resource* pending = nullptr;
    wl_resource* shown = nullptr;
};

std::list<Output> outputs;
std::list<LayerSurface> layer_surfaces;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

Surface* surface_of(wl_resource* resource) {
    return static_cast<Surface*>(wl_resource_get_user_data(resource));
}

void destroy_resource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

// Commits: the first configures the layer surface, a buffer after it is shown in place of the
// last, which is released.
void commit(wl_client*, wl_resource* resource) {
    Surface* surface = surface_of(resource);
    LayerSurface* layer = surface->layer;
    if (!layer) return;
    if (!layer->configured) {
        layer->configured = true;
        zwlr_layer_surface_v1_send_configure(layer->resource, 1, output_width, output_height);
        return;
    }
    if (!surface->pending) return;
    if (surface->shown && surface->shown != surface->pending)
        wl_buffer_send_release(surface->shown);
    surface->shown = surface->pending;
    surface->pending = nullptr;
    say("buffer on " + layer->output->name);
}

void attach(wl_client*, wl_resource* resource, wl_resource* buffer, int32_t, int32_t) {
    surface_of(resource)->pending = buffer;
}

void frame(wl_client* client, wl_resource*, uint32_t id) {
    wl_resource_create(client, &wl_callback_interface, 1, id);
}

void ignore_rect(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
void ignore_region(wl_client*, wl_resource*, wl_resource*) {}
void ignore_int(wl_client*, wl_resource*, int32_t) {}
void ignore_int2(wl_client*, wl_resource*, int32_t, int32_t) {}

const struct wl_surface_interface surface_requests = {
    destroy_resource, attach,     ignore_rect, frame,       ignore_region, ignore_region,
    commit,           ignore_int, ignore_int,  ignore_rect, ignore_int2,
};

// A surface destroyed before its layer surface (as at a client's end) leaves the layer
// surface without it.
void surface_gone(wl_resource* resource) {
    Surface* surface = surface_of(resource);
    if (surface->layer) surface->layer->surface = nullptr;
    delete surface;
}

const struct wl_region_interface region_requests = {destroy_resource, ignore_rect, ignore_rect};

void create_surface(wl_client* client, wl_resource* compositor, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(compositor), id);
    wl_resource_set_implementation(resource, &surface_requests, new Surface{}, surface_gone);
}

void create_region(wl_client* client, wl_resource*, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_region_interface, 1, id);
    wl_resource_set_implementation(resource, &region_requests, nullptr, nullptr);
}

const struct wl_compositor_interface compositor_requests = {create_surface, create_region};

LayerSurface* layer_of(wl_resource* resource) {
    return static_cast<LayerSurface*>(wl_resource_get_user_data(resource));
}

void ignore_uint2(wl_client*, wl_resource*, uint32_t, uint32_t) {}
void ignore_uint(wl_client*, wl_resource*, uint32_t) {}
void ignore_int4(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}

const struct zwlr_layer_surface_v1_interface layer_surface_requests = {
    ignore_uint2,  ignore_uint, ignore_int,       ignore_int4, ignore_uint,
    ignore_region, ignore_uint, destroy_resource, ignore_uint,
};

void layer_surface_gone(wl_resource* resource) {
    LayerSurface* layer = layer_of(resource);
    say("layer surface gone from " + layer->output->name);
    if (layer->surface) surface_of(layer->surface)->layer = nullptr;
    layer_surfaces.remove_if([layer](const LayerSurface& l) { return &l == layer; });
}

void get_layer_surface(wl_client* client, wl_resource*, uint32_t id, wl_resource* surface,
                       wl_resource* output, uint32_t, const char*) {
    layer_surfaces.push_back({});
    LayerSurface& layer = layer_surfaces.back();
    layer.resource = wl_resource_create(client, &zwlr_layer_surface_v1_interface, 1, id);
    layer.surface = surface;
    layer.output = static_cast<Output*>(wl_resource_get_user_data(output));
    surface_of(surface)->layer = &layer;
    wl_resource_set_implementation(layer.resource, &layer_surface_requests, &layer,
                                   layer_surface_gone);
}

const struct zwlr_layer_shell_v1_interface layer_shell_requests = {get_layer_surface,
                                                                   destroy_resource};

void bind_compositor(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &compositor_requests, nullptr, nullptr);
}

void bind_layer_shell(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &zwlr_layer_shell_v1_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &layer_shell_requests, nullptr, nullptr);
}

const struct wl_output_interface output_requests = {destroy_resource};

void bind_output(wl_client* client, void* data, uint32_t version, uint32_t id) {
    auto* output = static_cast<Output*>(data);
    wl_resource* resource =
        wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &output_requests, output, [](wl_resource* r) {
        say("output " + static_cast<Output*>(wl_resource_get_user_data(r))->name + " released");
    });
    wl_output_send_geometry(resource, 0, 0, 0, 0, 0, "test", "test", 0);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, output_width, output_height, 60000);
    wl_output_send_scale(resource, 1);
    wl_output_send_done(resource);
}

// The second output is unplugged: its layer surfaces are closed and its global goes.
int unplug(int, void*) {
    Output& second = outputs.back();
    for (LayerSurface& layer : layer_surfaces)
        if (layer.output == &second) zwlr_layer_surface_v1_send_closed(layer.resource);
    wl_global_destroy(second.global);
    say("unplugged " + second.name);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: layer_compositor SOCKET-NAME\n");
        return 2;
    }
    wl_display* display = wl_display_create();
    wl_global_create(display, &wl_compositor_interface, 4, nullptr, bind_compositor);
    wl_display_init_shm(display);
    wl_global_create(display, &zwlr_layer_shell_v1_interface, 1, nullptr, bind_layer_shell);
    for (const char* name : {"OUT-1", "OUT-2"}) {
        outputs.push_back({name});
        outputs.back().global =
            wl_global_create(display, &wl_output_interface, 3, &outputs.back(), bind_output);
    }
    wl_event_loop_add_signal(wl_display_get_event_loop(display), SIGUSR1, unplug, nullptr);
    if (wl_display_add_socket(display, argv[1]) != 0) {
        std::perror("layer_compositor: cannot listen");
        return 1;
    }
    wl_display_run(display);
    return 0;
}
