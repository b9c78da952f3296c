// The host talks to the compositor through libwayland-client alone: the outputs, their layer
// surfaces and their shared-memory buffers, and for the overlay the seat's keyboard and
// pointer. An output that comes while the program runs gets its surface, one that goes loses
// it.
#include "hosts/layer_shell/layer_shell.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "hosts/layer_shell/output_surface.h"
#include "hosts/wayland/compositor_socket.h"

namespace {

// The versions this host knows: the compositor's damage in buffer pixels, outputs that say
// their scale and can be released, a seat whose devices can be released.
constexpr uint32_t compositor_version = 4;
constexpr uint32_t output_version = 3;
constexpr uint32_t seat_version = 5;
constexpr uint32_t layer_shell_version = 1;

constexpr auto frame_period = std::chrono::microseconds(16667);

std::string layer_shell_failure(const std::string& reason) {
    return "cannot cover the outputs: " + reason;
}

// Why no compositor answered: where libwayland looked for it.
std::string unreachable_reason() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string socket = display && *display ? display : "wayland-0";
    if (socket[0] != '/') {
        if (!runtime || !*runtime)
            return "no Wayland compositor to reach: XDG_RUNTIME_DIR is not set";
        socket = std::string(runtime) + "/" + socket;
    }
    return "no Wayland compositor answers at " + socket + " (" + std::strerror(errno) + ")";
}

class LayerShellHost final : public Host {
public:
    // Empty when the host is open, else why not.
    std::string open(const HostSettings& settings) {
        program_name = settings.program_name;
        display_lost = settings.display_lost;
        role.takes_input = settings.display != "background";
        role.layer = role.takes_input ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY
                                      : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND;
        role.name = settings.program_name;
        // Said in the host's own words rather than libwayland's.
        if (!compositor_socket_named()) return unreachable_reason();
        display = wl_display_connect(nullptr);
        if (!display) return unreachable_reason();
        registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &registry_listener, this);
        // The first round trip names the globals; the second brings each output's scale, on
        // which its surface is made.
        if (wl_display_roundtrip(display) < 0) return "the compositor ended the connection";
        if (!globals.layer_shell)
            return "the compositor has no layer shell (zwlr_layer_shell_v1), as GNOME has none: "
                   "--display=fullscreen shows the picture in a fullscreen window there";
        if (!globals.compositor || !globals.shm)
            return "the compositor offers no wl_compositor or no wl_shm";
        if (wl_display_roundtrip(display) < 0) return "the compositor ended the connection";
        return {};
    }

    Steady::duration frame_interval() const override { return frame_period; }

    void show() override {
        for (const auto& output : outputs) output->show();
        flush();
    }

    // Reads the compositor's events until until, or until input or a change that needs a
    // picture came, or a signal.
    bool wait_input(Steady::time_point until, std::vector<HostEvent>& events) override {
        size_t events_before = events.size();
        bool signalled = false;
        do {
            signalled = !read_events(until);  // a signal: the core looks at it
            drop_closed_outputs();
            if (input_came) events.push_back({HostEventKind::quit, {}});
            if (wants_redraw()) events.push_back({HostEventKind::redraw, {}});
            input_came = false;
        } while (!signalled && events.size() == events_before && Steady::now() < until);
        return signalled || events.size() != events_before;
    }

    void beep() override {}
    bool delivers_keys() const override { return role.takes_input; }

    void close() override {
        outputs.clear();
        release_devices();
        if (seat) wl_seat_destroy(seat);
        if (globals.layer_shell) forget_layer_shell();
        if (globals.shm) wl_shm_destroy(globals.shm);
        if (globals.compositor) wl_compositor_destroy(globals.compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) {
            wl_display_flush(display);
            wl_display_disconnect(display);
        }
        seat = nullptr;
        globals = {};
        registry = nullptr;
        display = nullptr;
    }

private:
    static const wl_registry_listener registry_listener;
    static const wl_seat_listener seat_listener;
    static const wl_keyboard_listener keyboard_listener;
    static const wl_pointer_listener pointer_listener;

    // The layer shell's destroy request came with version 3; bound at an earlier one, the
    // object is only forgotten here.
    void forget_layer_shell() {
        if (zwlr_layer_shell_v1_get_version(globals.layer_shell) >=
            ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
            zwlr_layer_shell_v1_destroy(globals.layer_shell);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(globals.layer_shell));
    }

    void bind_global(uint32_t name, const char* interface, uint32_t version) {
        std::string_view kind = interface;
        if (kind == wl_compositor_interface.name) {
            globals.compositor_version = std::min(version, compositor_version);
            globals.compositor =
                bind<wl_compositor>(name, wl_compositor_interface, globals.compositor_version);
        } else if (kind == wl_shm_interface.name) {
            globals.shm = bind<wl_shm>(name, wl_shm_interface, 1);
        } else if (kind == zwlr_layer_shell_v1_interface.name) {
            globals.layer_shell =
                bind<zwlr_layer_shell_v1>(name, zwlr_layer_shell_v1_interface, layer_shell_version);
        } else if (kind == wl_seat_interface.name && role.takes_input && !seat) {
            seat = bind<wl_seat>(name, wl_seat_interface, std::min(version, seat_version));
            wl_seat_add_listener(seat, &seat_listener, this);
        } else if (kind == wl_output_interface.name && version >= 2) {
            auto* output =
                bind<wl_output>(name, wl_output_interface, std::min(version, output_version));
            outputs.push_back(std::make_unique<OutputSurface>(globals, role, output, name));
        }
    }

    template <class Proxy>
    Proxy* bind(uint32_t name, const wl_interface& interface, uint32_t version) {
        return static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, version));
    }

    void remove_global(uint32_t name) {
        std::erase_if(outputs, [name](const auto& output) { return output->name() == name; });
    }

    void drop_closed_outputs() {
        std::erase_if(outputs, [](const auto& output) { return output->closed(); });
    }

    bool wants_redraw() {
        bool wanted = false;
        for (const auto& output : outputs) wanted = output->take_redraw() || wanted;
        return wanted;
    }

    void use_devices(uint32_t capabilities) {
        bool has_keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
        bool has_pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
        if (has_keyboard && !keyboard) {
            keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(keyboard, &keyboard_listener, this);
        }
        if (has_pointer && !pointer) {
            pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(pointer, &pointer_listener, this);
        }
        if (!has_keyboard || !has_pointer) release_devices(!has_keyboard, !has_pointer);
    }

    void release_devices(bool keyboard_gone = true, bool pointer_gone = true) {
        bool can_release = seat && wl_seat_get_version(seat) >= WL_KEYBOARD_RELEASE_SINCE_VERSION;
        if (keyboard_gone && keyboard) {
            can_release ? wl_keyboard_release(keyboard) : wl_keyboard_destroy(keyboard);
            keyboard = nullptr;
        }
        if (pointer_gone && pointer) {
            can_release ? wl_pointer_release(pointer) : wl_pointer_destroy(pointer);
            pointer = nullptr;
        }
    }

    // Sends what is queued; a compositor gone ends the run.
    void flush() {
        if (wl_display_flush(display) < 0 && errno != EAGAIN) connection_lost();
    }

    // Dispatches the events that came, waiting for them until until; false when a signal
    // ended the wait.
    bool read_events(Steady::time_point until) {
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0) connection_lost();
        flush();
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Steady::now());
        pollfd connection{wl_display_get_fd(display), POLLIN, 0};
        int64_t wait_ms = std::clamp<int64_t>(wait.count(), 0, std::numeric_limits<int>::max());
        int ready = poll(&connection, 1, static_cast<int>(wait_ms));
        int poll_error = errno;
        if (ready > 0) {
            if (wl_display_read_events(display) < 0) connection_lost();
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) connection_lost();
        return !(ready < 0 && poll_error == EINTR);
    }

    // The compositor ended the connection or broke it: the run ends as with a lost X server,
    // and the compositor's reason goes to standard error first.
    [[noreturn]] void connection_lost() {
        int error = wl_display_get_error(display);
        if (error == EPROTO) {
            const wl_interface* interface = nullptr;
            uint32_t id = 0;
            uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
            std::fprintf(stderr, "%s: the compositor ended the connection: error %u of %s %u\n",
                         program_name, code, interface ? interface->name : "object", id);
        } else if (error != 0) {
            std::fprintf(stderr, "%s: the compositor's connection failed: %s\n", program_name,
                         std::strerror(error));
        }
        if (display_lost) display_lost();
        std::_Exit(1);
    }

    const char* program_name = "";
    std::function<void()> display_lost;
    LayerRole role;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    LayerGlobals globals;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    // Where the pointer entered: a motion event that leaves it there is no motion.
    wl_fixed_t pointer_x = 0;
    wl_fixed_t pointer_y = 0;
    bool input_came = false;
    std::vector<std::unique_ptr<OutputSurface>> outputs;
};

LayerShellHost* host_of(void* data) { return static_cast<LayerShellHost*>(data); }

const wl_registry_listener LayerShellHost::registry_listener = {
    .global = [](void* data, wl_registry*, uint32_t name, const char* interface,
                 uint32_t version) { host_of(data)->bind_global(name, interface, version); },
    .global_remove = [](void* data, wl_registry*,
                        uint32_t name) { host_of(data)->remove_global(name); },
};

const wl_seat_listener LayerShellHost::seat_listener = {
    .capabilities = [](void* data, wl_seat*,
                       uint32_t capabilities) { host_of(data)->use_devices(capabilities); },
    .name = [](void*, wl_seat*, const char*) {},
};

// Any key pressed ends the saver: no keymap is needed to see that, so its file is closed
// unread.
const wl_keyboard_listener LayerShellHost::keyboard_listener = {
    .keymap = [](void*, wl_keyboard*, uint32_t, int32_t file, uint32_t) { ::close(file); },
    .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED) host_of(data)->input_came = true;
        },
    .modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

// A button, the wheel or the pointer moved ends the saver; the pointer coming onto a surface
// that appeared under it does not.
const wl_pointer_listener LayerShellHost::pointer_listener = {
    .enter =
        [](void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
            host_of(data)->pointer_x = x;
            host_of(data)->pointer_y = y;
        },
    .leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {},
    .motion =
        [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
            LayerShellHost* host = host_of(data);
            if (x != host->pointer_x || y != host->pointer_y) host->input_came = true;
        },
    .button =
        [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
            if (state == WL_POINTER_BUTTON_STATE_PRESSED) host_of(data)->input_came = true;
        },
    .axis = [](void* data, wl_pointer*, uint32_t, uint32_t,
               wl_fixed_t) { host_of(data)->input_came = true; },
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
};

}  // namespace

HostOpening make_layer_shell_host(const HostSettings& settings) {
    auto host = std::make_unique<LayerShellHost>();
    std::string failure = host->open(settings);
    if (!failure.empty()) {
        host->close();
        return {nullptr, layer_shell_failure(failure)};
    }
    return {std::move(host), {}};
}
