#include "launcher/choose_host.h"

#include <iterator>

namespace {

using MakeHost = HostOpening (*)(const HostSettings&);

// A host that --display can name, and what opens it.
struct HostChoice {
    std::string_view name;
    MakeHost make;
};

}  // namespace

#ifdef __EMSCRIPTEN__

#include "hosts/browser/browser.h"

namespace {

// In the browser the page is the only display.
constexpr HostChoice hosts[] = {{"page", make_browser_host}};

HostOpening choose_automatic_host(const HostSettings& settings) {
    return make_browser_host(settings);
}

}  // namespace

#else

#include <unistd.h>

#include <cstdlib>

#include "hosts/layer_shell/layer_shell.h"
#include "hosts/terminal/terminal.h"
#include "hosts/window/window.h"
#include "launcher/unseen_host.h"
#include "platform/headless_host.h"

namespace {

// Every host, in the order --help lists them: a new host is one row here.
constexpr HostChoice hosts[] = {
    {"window", make_window_host},
    {"fullscreen", make_window_host},
    {"overlay", make_layer_shell_host},
    {"background", make_layer_shell_host},
    {"terminal", make_terminal_host},
    {"none",
     [](const HostSettings&) {
         return HostOpening{make_headless_host(), {}};
     }},
};

// Whether a window could be shown without taking over the console: an X or Wayland session, or
// a video driver the user names.
bool graphical_session() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

HostOpening choose_automatic_host(const HostSettings& settings) {
    if (graphical_session())
        if (HostOpening window = make_window_host(settings); window.host) return window;
    if (isatty(STDOUT_FILENO))
        if (HostOpening terminal = make_terminal_host(settings); terminal.host) return terminal;
    return {make_unseen_host(settings.program_name), {}};
}

}  // namespace

#endif

HostOpening choose_host(const HostSettings& settings) {
    for (const HostChoice& host : hosts)
        if (host.name == settings.display) return host.make(settings);
    return choose_automatic_host(settings);
}

bool is_display_name(std::string_view name) {
    for (const HostChoice& host : hosts)
        if (host.name == name) return true;
    return false;
}

std::string display_names(std::string_view separator, std::string_view last_separator) {
    std::string names;
    for (const HostChoice* host = std::begin(hosts); host != std::end(hosts); ++host) {
        if (host != std::begin(hosts))
            names += host + 1 == std::end(hosts) ? last_separator : separator;
        names += host->name;
    }
    return names;
}
