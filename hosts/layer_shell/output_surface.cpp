/*
 * Takes one Wayland output from its first events to committed pictures. The listeners draw
 * nothing: they record scale, size and serial in the object, and the output's done event makes the
 * surface. The compositor's configure then supplies the size without which show() does nothing.
 * show() acknowledges that configure, remakes the buffers when size or scale differ, brings a free
 * buffer up to the screen and hands it to commit(). When no buffer is free, held_back carries the
 * picture over to a later take_redraw().
 */
#include "hosts/layer_shell/output_surface.h"

#include <cstdint>

#include "hosts/layer_shell/picture_box.h"

namespace {

constexpr uint32_t all_edges =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

// The whole output, over the zones panels keep for themselves.
constexpr int32_t over_every_zone = -1;

// A part of target: its pixels from (rect.x, rect.y) on, rect's size.
PixelTarget part_of(const PixelTarget& target, const PixelRect& rect) {
    // The pitch counts bytes, so the offset is summed on a byte pointer: with a pitch of 7680, a
    // rect at (320, 60) starts 60 * 7680 + 320 * 4 = 462080 bytes in.
    auto* first = reinterpret_cast<uint8_t*>(target.pixels) +
                  static_cast<ptrdiff_t>(rect.y) * target.pitch +
                  static_cast<ptrdiff_t>(rect.x) * static_cast<ptrdiff_t>(sizeof(uint32_t));
    return {reinterpret_cast<uint32_t*>(first), target.pitch, rect.width, rect.height};
}

}  // namespace

// The empty handlers must stay, since libwayland aborts on an event whose handler is null.
const wl_output_listener OutputSurface::output_listener = {
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                   const char*, int32_t) {},
    .mode = [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
    .done =
        [](void* data, wl_output*) {
            auto* self = static_cast<OutputSurface*>(data);
            self->output_done = true;
            // The done event comes again after later changes of the output, which must not make a
            // second surface.
            if (!self->surface) self->make_surface();
        },
    .scale =
        [](void* data, wl_output*, int32_t factor) {
            auto* self = static_cast<OutputSurface*>(data);
            self->scale = factor > 0 ? factor : 1;
            self->redraw_wanted = true;
        },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const zwlr_layer_surface_v1_listener OutputSurface::layer_listener = {
    .configure =
        [](void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
            auto* self = static_cast<OutputSurface*>(data);
            // A newer configure replaces one not yet acknowledged; acknowledging the last serial
            // covers those before it.
            self->unacked_serial = serial;
            self->unacked = true;
            self->logical_width = static_cast<int>(width);
            self->logical_height = static_cast<int>(height);
            self->redraw_wanted = true;
        },
    .closed =
        [](void* data, zwlr_layer_surface_v1*) {
            static_cast<OutputSurface*>(data)->surface_closed = true;
        },
};

// globals is kept by reference and must outlive this object, while role is copied.
OutputSurface::OutputSurface(const LayerGlobals& globals, const LayerRole& role, wl_output* output,
                             uint32_t name)
    : globals(globals), role(role), output(output), global_name(name) {
    wl_output_add_listener(output, &output_listener, this);
}

OutputSurface::~OutputSurface() {
    // The layer surface is the role of the wl_surface and has to go before it.
    if (layer_surface) zwlr_layer_surface_v1_destroy(layer_surface);
    for (Frame& frame : frames) frame.buffer.reset();
    if (surface) wl_surface_destroy(surface);
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}

// The surface asks for the whole output (size 0 by 0, anchored to every edge) and is committed
// with no buffer: the compositor answers with its size in a configure.
void OutputSurface::make_surface() {
    surface = wl_compositor_create_surface(globals.compositor);
    layer_surface = zwlr_layer_shell_v1_get_layer_surface(globals.layer_shell, surface, output,
                                                          role.layer, role.name);
    // The listener is in place before the commit that makes the compositor send the first
    // configure.
    zwlr_layer_surface_v1_add_listener(layer_surface, &layer_listener, this);
    zwlr_layer_surface_v1_set_size(layer_surface, 0, 0);
    zwlr_layer_surface_v1_set_anchor(layer_surface, all_edges);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_surface, over_every_zone);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_surface, role.takes_input ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                        : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    if (!role.takes_input) {
        // An empty input region: the pointer goes through to what lies below, the desktop.
        wl_region* nothing = wl_compositor_create_region(globals.compositor);
        // The compositor copies the region, so it can be destroyed at once.
        wl_surface_set_input_region(surface, nothing);
        wl_region_destroy(nothing);
    }
    wl_surface_commit(surface);
}

bool OutputSurface::take_redraw() {
    bool wanted = redraw_wanted;
    redraw_wanted = false;
    // Without a free buffer held_back stays set, so a later call asks again.
    if (held_back && free_frame()) {
        held_back = false;
        wanted = true;
    }
    return wanted;
}

bool OutputSurface::make_frames(int width, int height) {
    for (Frame& frame : frames) {
        // Clearing the whole frame also forgets what it showed, so the next update takes the full
        // screen into the new buffer.
        frame = {};
        frame.buffer = std::make_unique<ShmBuffer>(globals.shm, width, height);
        if (!frame.buffer->buffer()) return false;
    }
    box = picture_box(width, height);
    buffer_scale = scale;
    wl_surface_set_buffer_scale(surface, scale);
    return true;
}

OutputSurface::Frame* OutputSurface::free_frame() {
    // The search starts after the frame drawn last: with last_drawn 1 it tries frame 0, then frame
    // 1.
    for (size_t step = 1; step <= frames.size(); ++step) {
        Frame& frame = frames[(last_drawn + step) % frames.size()];
        if (frame.buffer && !frame.buffer->busy()) return &frame;
    }
    return nullptr;
}

void OutputSurface::show() {
    if (!layer_surface || surface_closed || logical_width <= 0 || logical_height <= 0) return;
    // An acknowledgement takes effect only with a commit, so acked makes the returns for no free
    // buffer and for nothing drawn commit too.
    bool acked = unacked;
    if (unacked) zwlr_layer_surface_v1_ack_configure(layer_surface, unacked_serial);
    unacked = false;
    int width = logical_width * scale, height = logical_height * scale;
    PixelTarget current = frames[0].buffer ? frames[0].buffer->target() : PixelTarget{};
    // Logical 1920x1080 at scale 1 and 960x540 at scale 2 both need 1920x1080 pixels; only
    // buffer_scale tells them apart.
    bool resized = current.width != width || current.height != height || buffer_scale != scale;
    if (resized && !make_frames(width, height)) {
        for (Frame& frame : frames) frame.buffer.reset();
        return;  // no memory for the buffers: the output stays as it was
    }
    Frame* frame = free_frame();
    if (!frame) {
        // Both buffers are on the screen's way: the picture waits for one to come back.
        held_back = true;
        if (acked) wl_surface_commit(surface);
        return;
    }
    // Each frame keeps its own record of the screen, so this also finds changes that were drawn
    // only into the other buffer.
    frame->shown.update(frame->scaled.split_gap());
    drawn.clear();
    frame->scaled.draw(frame->shown.picture(), frame->shown.changed(),
                       part_of(frame->buffer->target(), box), drawn);
    if (drawn.empty() && frame->attached_once) {
        if (acked) wl_surface_commit(surface);
        return;
    }
    commit(*frame);
}

// Attaches the frame's buffer with the rectangles drawn as its damage (all of it the first
// time, bars included) and commits the surface.
void OutputSurface::commit(Frame& frame) {
    wl_surface_attach(surface, frame.buffer->buffer(), 0, 0);
    PixelTarget target = frame.buffer->target();
    bool whole = !frame.attached_once;
    // Older compositors take damage in surface coordinates only, so the whole surface is marked
    // rather than converting the rectangles.
    if (globals.compositor_version < WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
    } else if (whole) {
        wl_surface_damage_buffer(surface, 0, 0, target.width, target.height);
    } else {
        // The rectangles count from the picture's corner: with the box at (320, 60), one at (10,
        // 20) is damaged at (330, 80).
        for (const PixelRect& rect : drawn)
            wl_surface_damage_buffer(surface, box.x + rect.x, box.y + rect.y, rect.width,
                                     rect.height);
    }
    wl_surface_commit(surface);
    frame.buffer->attached();
    frame.attached_once = true;
    // The index comes from the frame's address, so frame must be an element of frames.
    last_drawn = static_cast<size_t>(&frame - frames.data());
}
