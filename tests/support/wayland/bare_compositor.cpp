// A Wayland compositor that offers wl_compositor and wl_shm and nothing else, no layer shell
// among them, as GNOME's has none: `bare_compositor NAME` listens on the socket NAME in
// XDG_RUNTIME_DIR until it is killed. It draws nothing; a client that asks it for a surface
// is told so and dropped.
#include <wayland-server.h>

#include <cstdio>

namespace {

void refuse(wl_client*, wl_resource* resource, uint32_t) {
    wl_resource_post_error(resource, 0, "this compositor makes no surfaces");
}

const struct wl_compositor_interface compositor_requests = {refuse, refuse};

void bind_compositor(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &compositor_requests, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_compositor SOCKET-NAME\n");
        return 2;
    }
    wl_display* display = wl_display_create();
    wl_global_create(display, &wl_compositor_interface, 4, nullptr, bind_compositor);
    wl_display_init_shm(display);
    if (wl_display_add_socket(display, argv[1]) != 0) {
        std::perror("bare_compositor: cannot listen");
        return 1;
    }
    wl_display_run(display);
    return 0;
}
