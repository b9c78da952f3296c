// Starts a program on the X display of DISPLAY and says how long after exec its first picture
// came: the first moment its window is mapped and not of one colour, looked at as fast as the
// server answers. Then, after HOLD seconds more of running, its peak resident size.
//   first_picture HOLD PROGRAM [ARGUMENT...]
// prints "MILLISECONDS PEAK-KB" and ends the program; status 1, with why, when it drew nothing.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto give_up = std::chrono::seconds(10);

// A window that went away, or is not viewable yet, answers errors the measurement ignores.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// The first top-level window mapped since the root was watched, or none before the deadline.
std::optional<Window> first_mapped_window(Display* display, Clock::time_point deadline) {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display))
                return event.xmap.window;
        }
        poll(&connection, 1, 50);
    }
    return std::nullopt;
}

// Whether the window's pixels are not all of one colour.
bool shows_a_picture(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    // The part of the screen the top-level window covers, read from the root: a hack's window
    // may be larger than the screen, and a window's own pixels off the screen cannot be read.
    int left = std::max(attributes.x, 0), top = std::max(attributes.y, 0);
    int right = std::min(attributes.x + attributes.width, WidthOfScreen(attributes.screen));
    int bottom = std::min(attributes.y + attributes.height, HeightOfScreen(attributes.screen));
    if (right <= left || bottom <= top) return false;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, right - left,
                              bottom - top, AllPlanes, ZPixmap);
    if (!image) return false;
    bool varied = false;
    int bytes = image->bits_per_pixel / 8;
    const char* first = image->data;
    for (int y = 0; y < image->height && !varied; ++y) {
        const char* row = image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line;
        for (int x = 0; x < image->width && !varied; ++x)
            varied = std::memcmp(row + x * bytes, first, bytes) != 0;
    }
    XDestroyImage(image);
    return varied;
}

long peak_resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void end_child(pid_t child) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_picture HOLD-SECONDS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_picture: cannot open the display %s\n", getenv("DISPLAY"));
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    Clock::time_point started = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    Clock::time_point deadline = started + give_up;
    std::optional<Window> window = first_mapped_window(display, deadline);
    bool drawn = false;
    while (window && !drawn && Clock::now() < deadline) drawn = shows_a_picture(display, *window);
    Clock::time_point shown = Clock::now();
    if (!drawn) {
        std::fprintf(stderr, "first_picture: %s %s within %lld s\n", argv[2],
                     window ? "drew nothing in its window" : "mapped no window",
                     static_cast<long long>(give_up.count()));
        end_child(child);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[1])));
    long peak = peak_resident_kb(child);
    end_child(child);
    std::printf("%.2f %ld\n", std::chrono::duration<double, std::milli>(shown - started).count(),
                peak);
    return 0;
}
