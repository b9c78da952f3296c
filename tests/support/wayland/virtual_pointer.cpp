// A pointer for a headless compositor, whose seat has none: `virtual_pointer motion` moves it a
// pixel right and back every 50 ms, `virtual_pointer button` moves it once (so that it enters
// what lies under it) and then presses and releases the left button every 50 ms; either goes
// on until it is killed, or for 20 seconds. Exits 1 when the compositor has no virtual
// pointers.
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener registry_listener = {on_global, on_global_remove};

uint32_t now_ms() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void move(zwlr_virtual_pointer_v1* pointer, int dx) {
    zwlr_virtual_pointer_v1_motion(pointer, now_ms(), wl_fixed_from_int(dx), 0);
    zwlr_virtual_pointer_v1_frame(pointer);
}

void click(zwlr_virtual_pointer_v1* pointer) {
    for (auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
        zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT, state);
        zwlr_virtual_pointer_v1_frame(pointer);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode != "motion" && mode != "button") {
        std::fprintf(stderr, "usage: virtual_pointer motion|button\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_pointer: no compositor to reach\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager || !globals.seat) {
        std::fprintf(stderr, "virtual_pointer: the compositor has no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    move(pointer, 1);
    for (int step = 0; step < 400; ++step) {
        if (mode == "motion")
            move(pointer, step % 2 == 0 ? -1 : 1);
        else
            click(pointer);
        if (wl_display_flush(display) < 0) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_disconnect(display);
    return 0;
}
