// Window tests under a virtual X server: the server itself, a program running on it in the
// background, screenshots of the whole display, and xdotool.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/rgb.h"
#include "support/temp_dir.h"

// Xvfb on a display number it picks itself, stopped with the object. It never resets: a server
// resets when its last client goes, and a program that connects while it does (the next case of
// a test, right after the last program ended) has its connection reset or finds no socket.
class VirtualDisplay {
public:
    // options: more of Xvfb's own, such as {"-extension", "RENDER"} for a server without Render.
    VirtualDisplay(int width, int height, int depth = 24,
                   const std::vector<std::string>& options = {}) {
        // Xvfb writes the number to the pipe's end that it inherits.
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string screen =
            std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
        std::vector<std::string> arguments{
            "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
            "-noreset"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        server_ = std::make_unique<ChildProcess>("Xvfb", arguments);
        ::close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return;
        for (int attempt = 0; attempt < 250 && !accepts_connections(number); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        name_ = ":" + number;
    }
    ~VirtualDisplay() { stop(); }
    // Ends the server, as a crash or a logout would for its clients.
    void stop() {
        if (!server_) return;
        server_->send(SIGTERM);
        server_->wait_for_end(std::chrono::seconds(10));
        server_.reset();
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& name() const { return name_; }  // "" when Xvfb did not start

private:
    // Xvfb names its display a moment before a client can always connect to it.
    static bool accepts_connections(const std::string& number) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = "/tmp/.X11-unix/X" + number;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

// The environment of a program shown on display: SDL's audio off and, since SDL's D-Bus, X11
// and GL libraries keep memory past the end or are unloaded with it, no leak checks (they cannot
// tell those allocations from ours; the headless runs of the same programs keep checking).
inline Environment display_environment(const std::string& display) {
    const char* sanitizer = getenv("ASAN_OPTIONS");
    return {{"DISPLAY", display},
            {"SDL_AUDIODRIVER", "dummy"},
            {"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0"}};
}

// A program running in the background on the display, in folder dir, with the variables of
// environment on top of the display's; killed with the object if it still runs.
class Background : public ChildProcess {
public:
    Background(const std::string& display, const std::string& binary,
               const std::vector<std::string>& args, const TempDir& dir,
               const Environment& environment = {})
        : ChildProcess(binary, args, dir.path(), with(display_environment(display), environment)) {}

private:
    static Environment with(Environment base, const Environment& more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    }
};

// The root window as xwd writes it (a ZPixmap of 24- or 32-bit pixels).
struct Screenshot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    // A pixel outside the shot (or of a shot that could not be taken) reads as black, so a test
    // reports the colours it expected instead of crashing.
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {};
        return pixels[static_cast<size_t>(y) * width + x];
    }
};

inline uint32_t xwd_big_endian(const std::string& bytes, size_t at) {
    auto byte = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i]));
    };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

inline Screenshot take_screenshot(const std::string& display, const TempDir& dir) {
    std::string path = (dir / "shot.xwd").string();
    std::string command = "xwd -root -silent -display " + display + " > " + path;
    Screenshot shot;
    if (std::system(command.c_str()) != 0) return shot;
    std::string xwd = read_whole_file(path);
    if (xwd.size() < 100) return shot;
    auto field = [&](size_t at) { return xwd_big_endian(xwd, at); };
    uint32_t header_size = field(0);
    uint32_t bits_per_pixel = field(44), bytes_per_line = field(48);
    uint32_t masks[3] = {field(56), field(60), field(64)};
    bool lsb_first = field(28) == 0;
    uint32_t colours = field(76);
    int width = static_cast<int>(field(16)), height = static_cast<int>(field(20));
    size_t data = header_size + colours * 12;
    size_t pixel_bytes = bits_per_pixel / 8;  // 3 or 4; lines may be padded
    if ((pixel_bytes != 3 && pixel_bytes != 4) ||
        xwd.size() < data + static_cast<size_t>(bytes_per_line) * height)
        return shot;
    auto shift = [](uint32_t mask) { return mask == 0 ? 0 : __builtin_ctz(mask); };
    shot.width = width;
    shot.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t at = data + static_cast<size_t>(y) * bytes_per_line + x * pixel_bytes;
            uint32_t value = 0;
            for (size_t i = 0; i < pixel_bytes; ++i) {
                uint32_t byte = static_cast<uint8_t>(xwd[at + i]);
                value |= lsb_first ? byte << (8 * i) : byte << (8 * (pixel_bytes - 1 - i));
            }
            int c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = static_cast<int>((value & masks[i]) >> shift(masks[i]));
            shot.pixels.push_back({c[0], c[1], c[2]});
        }
    }
    return shot;
}

// Where vortelan's picture has its top-left pixel: cell 0's blue square starts one pixel in.
inline std::optional<std::pair<int, int>> find_cell_zero(const Screenshot& shot) {
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) == Rgb{0, 0, 170}) return std::pair{x, y};
    return std::nullopt;
}

// Waits until vortelan's window shows the grid (cell 0 drawn). A sanitizer build on a loaded
// machine can take more than ten seconds to start and draw, so the cap is far beyond the usual
// fraction of a second; a grid that shows ends the wait at once.
inline Screenshot wait_for_grid(const std::string& display, const TempDir& dir) {
    Screenshot shot;
    for (int attempt = 0; attempt < 300; ++attempt) {
        shot = take_screenshot(display, dir);
        if (find_cell_zero(shot)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return shot;
}

// Runs xdotool on the display against the window whose title matches title_pattern; false
// when no such window shows within a minute (a loaded machine's sanitizer build may take tens
// of seconds to open one).
inline bool run_xdotool(const std::string& display, const std::string& title_pattern,
                        const std::string& commands) {
    std::string command = "DISPLAY=" + display + " timeout 60 xdotool search --sync --name '" +
                          title_pattern + "' " + commands;
    return std::system(command.c_str()) == 0;
}
