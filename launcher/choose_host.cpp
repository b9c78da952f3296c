#include "launcher/choose_host.h"

#ifdef __EMSCRIPTEN__

#include "hosts/browser/browser.h"

// In the browser the page is the only display.
std::unique_ptr<Host> choose_host(const HostSettings& settings) {
    return make_browser_host(settings);
}

std::string host_open_error(const HostSettings&) { return "cannot open the page's canvas"; }

#else

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "hosts/headless/headless.h"
#include "hosts/terminal/terminal.h"
#include "hosts/window/window.h"

namespace {

// Whether a window could be shown without taking over the console: an X or Wayland session, or
// a video driver the user names.
bool graphical_session() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// A run that nobody sees would otherwise give no sign of life at all: say so, and how to end it.
void say_nothing_is_shown(const char* program) {
    std::fprintf(stderr,
                 "%s: no display and no terminal to show it on: it runs unseen (kill %d ends it; "
                 "--display=none runs it so without this line)\n",
                 program, static_cast<int>(getpid()));
}

}  // namespace

std::unique_ptr<Host> choose_host(const HostSettings& settings) {
    switch (settings.display) {
        case DisplayKind::window:
        case DisplayKind::fullscreen:
            return make_window_host(settings);
        case DisplayKind::terminal:
            return make_terminal_host(settings);
        case DisplayKind::none:
            return make_headless_host();
        case DisplayKind::automatic:
            break;
    }
    if (graphical_session())
        if (auto window = make_window_host(settings)) return window;
    if (isatty(STDOUT_FILENO))
        if (auto terminal = make_terminal_host(settings)) return terminal;
    say_nothing_is_shown(settings.program_name);
    return make_headless_host();
}

std::string host_open_error(const HostSettings& settings) {
    if (settings.display == DisplayKind::terminal) return "cannot open the terminal display";
    return "cannot open a window: " + window_open_error();
}

#endif
