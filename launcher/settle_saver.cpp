/*
 * Settles the display and saver options together: the daemon's window is adopted first, and only
 * then is a saver target checked against the display.
 */
#include "launcher/settle_saver.h"

#include "launcher/option_values.h"

std::string settle_saver_window(HostOptions& options, const char* daemon_window) {
    // The overlay is a screen saver wherever it runs.
    if (options.display == "overlay") options.saver = true;
    bool shown_in_window = options.display.empty() || options.display == "window";
    // An empty variable counts as unset, and with --display=none it is passed over, so it cannot
    // cause the refusal below.
    if (options.saver_target != SaverTarget::window && daemon_window && *daemon_window &&
        shown_in_window) {
        if (!parse_window_id(daemon_window, options.window_id))
            return "XSCREENSAVER_WINDOW: not an X window id";
        options.saver_target = SaverTarget::window;
    }
    if (options.saver_target == SaverTarget::none) return "";
    if (!shown_in_window) return "-root and -window-id draw in a window: not with this --display";
    options.display = "window";
    options.saver = true;
    return "";
}
