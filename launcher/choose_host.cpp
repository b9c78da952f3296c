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

#include <cstdio>
#include <cstdlib>

#include "hosts/host_module.h"
#include "launcher/modules.h"
#include "launcher/unseen_host.h"
#include "platform/headless_host.h"

namespace {

// The host of the module `name`, loaded now: a run loads the libraries of the host it shows
// itself through and of no other. A module that cannot be loaded is a broken install, said
// on standard error even where the automatic choice goes on to the next host.
HostOpening open_loaded_host(const char* name, const HostSettings& settings,
                             bool say_load_failure = false) {
    ModuleEntry loaded = load_module(name, host_module_symbol);
    if (!loaded.entry) {
        if (say_load_failure)
            std::fprintf(stderr, "%s: %s\n", settings.program_name, loaded.failure.c_str());
        return {nullptr, loaded.failure};
    }
    return static_cast<const HostModule*>(loaded.entry)->make(settings);
}

HostOpening window_host(const HostSettings& settings) {
    return open_loaded_host("window", settings);
}

HostOpening layer_shell_host(const HostSettings& settings) {
    return open_loaded_host("layer-shell", settings);
}

HostOpening terminal_host(const HostSettings& settings) {
    return open_loaded_host("terminal", settings);
}

// Every host, in the order --help lists them: a new host is one row here.
constexpr HostChoice hosts[] = {
    {"window", window_host},
    {"fullscreen", window_host},
    {"overlay", layer_shell_host},
    {"background", layer_shell_host},
    {"terminal", terminal_host},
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
        if (HostOpening window = open_loaded_host("window", settings, true); window.host)
            return window;
    if (isatty(STDOUT_FILENO))
        if (HostOpening terminal = open_loaded_host("terminal", settings, true); terminal.host)
            return terminal;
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
