// The window's picture scaled by the X server: the screen's picture kept at its own size in a
// pixmap of the server, the rectangles that changed sent at that size and scaled into the window
// by the Render extension's nearest filter. A frame then costs the client and the connection
// what changed in the picture, not in the window (a picture pixel is 20 window pixels at
// 3840x2160). The server's scaling is used only at sizes where it shows the very pixels the
// host's own scaling (ScaledPicture) shows: the integer arithmetic of nearest_filter.h says
// which step should, and a probe of the server confirms it, once for each size.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "platform/picture.h"

class ServerScaledWindow {
public:
    ServerScaledWindow() = default;
    ServerScaledWindow(const ServerScaledWindow&) = delete;
    ServerScaledWindow& operator=(const ServerScaledWindow&) = delete;
    ~ServerScaledWindow() { close(); }

    // Whether the server can scale into the window: it has Render and the window's pixels are
    // 0xXXRRGGBB. Holds nothing when it cannot.
    bool open(Display* display, Window window);
    void close();

    // Shows the rectangles `changes` of picture in the window, now of this size: everything,
    // bars included, on the first show, after forget() and when the picture's size or the
    // window's changed. False, drawing nothing, when the server cannot scale the picture to
    // this size exactly.
    bool show(const IndexedPicture& picture, const std::vector<PixelRect>& changes,
              int window_width, int window_height);
    // The window lost what was shown: the next show draws everything.
    void forget() { drawn = false; }

private:
    struct Steps {
        bool exact = false;
        int32_t x = 0;
        int32_t y = 0;
    };
    Steps steps_for(int picture_width, int picture_height, const PixelRect& box);
    bool probe(const Steps& steps, const PixelRect& box);
    void make_source(int picture_width, int picture_height);
    void free_source();
    void use_steps(const Steps& steps);
    void draw_bars();
    void send(const IndexedPicture& picture, const PixelRect& rect);
    void send_pixels(const PixelRect& rect);

    Display* display = nullptr;
    Window window = 0;
    Picture window_picture = 0;
    XRenderPictFormat* rgb_format = nullptr;
    // The picture at its own size in the server, and what fills it.
    Pixmap source_pixmap = 0;
    Picture source = 0;
    GC source_gc = nullptr;
    XImage* image = nullptr;
    std::vector<uint32_t> pixels;
    int source_width = 0;
    int source_height = 0;
    // What is shown: the window's size, the picture's place in it, whether it was drawn.
    int window_width = 0;
    int window_height = 0;
    PixelRect box;
    bool drawn = false;
    // The steps found, by picture size and box size: a window toggled between two sizes
    // probes each once.
    std::map<std::tuple<int, int, int, int>, Steps> known_steps;
};
