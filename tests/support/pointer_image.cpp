/*
 * Asks XFixes over a connection of its own for the current cursor image and scans its alpha; a
 * failure before the scan gives an empty answer, not false.
 */
#include "support/pointer_image.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

std::optional<bool> pointer_visible(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return std::nullopt;
    int event_base = 0, error_base = 0;
    std::optional<bool> visible;
    if (XFixesQueryExtension(connection, &event_base, &error_base)) {
        if (XFixesCursorImage* image = XFixesGetCursorImage(connection)) {
            // Stays false when every pixel has zero alpha.
            visible = false;
            // Each pixel is ARGB in an unsigned long.
            for (int i = 0; i < image->width * image->height; ++i)
                if ((image->pixels[i] >> 24 & 0xFF) != 0) visible = true;
            XFree(image);
        }
    }
    XCloseDisplay(connection);
    return visible;
}
