#include "hosts/window/saver_window.h"

#include <X11/Xlib.h>

#include <utility>

namespace {

Display* display = nullptr;
Window window = 0;
bool in_root = false;
bool request_failed = false;

int note_error(Display*, XErrorEvent*) {
    request_failed = true;
    return 0;
}

bool window_lost = false;

int note_lost_window(Display*, XErrorEvent*) {
    window_lost = true;
    return 0;
}

int pass_over(Display*, XErrorEvent*) { return 0; }

// Asks for events of the window; false when the server refused (no such window, or another
// client already takes its mouse buttons, which X allows only one client to do).
bool select_input(long mask) {
    request_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_error);
    XSelectInput(display, window, mask);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !request_failed;
}

}  // namespace

uint64_t open_saver_window(bool root, uint64_t window_id) {
    display = XOpenDisplay(nullptr);
    if (!display) return 0;
    window = root ? DefaultRootWindow(display) : static_cast<Window>(window_id);
    in_root = root;
    // Without the buttons a key or motion still ends the program. X reports motion only when the
    // pointer moves, never where it rests when the window appears.
    if (!select_input(KeyPressMask | ButtonPressMask | PointerMotionMask) &&
        !select_input(KeyPressMask | PointerMotionMask)) {
        close_saver_window();
        return 0;
    }
    return window;
}

bool saver_input_came() {
    bool pressed = false;
    while (display && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        pressed = pressed || event.type == KeyPress || event.type == ButtonPress ||
                  event.type == MotionNotify;
    }
    return pressed;
}

void watch_for_lost_window() { XSetErrorHandler(note_lost_window); }

bool saver_window_lost() { return window_lost; }

namespace {

std::function<void()> display_lost_end;

int on_lost_display(Display*) {
    if (display_lost_end) display_lost_end();
    return 0;  // Xlib exits
}

}  // namespace

void call_when_display_lost(std::function<void()> end) {
    display_lost_end = std::move(end);
    XSetIOErrorHandler(on_lost_display);
}

void close_saver_window() {
    // The root window keeps the hidden pointer the saver gave it after the saver is gone: the
    // desktop gets the server's own pointer back.
    if (display && in_root && !window_lost) XUndefineCursor(display, window);
    if (display) XCloseDisplay(display);
    display = nullptr;
    window = 0;
}

void pass_over_x_errors() { XSetErrorHandler(pass_over); }
