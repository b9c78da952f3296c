// Window tests under a virtual X server: the server itself, a program running on it in the
// background, screenshots of the whole display, and xdotool.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/run_binary.h"

struct Rgb {
    int red, green, blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

// Xvfb on a display number it picks itself, stopped with the object.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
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
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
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

    pid_t pid_ = -1;
    std::string name_;
};

// A program running in the background on the display, in folder dir, with its standard output
// and standard error in files there; killed with the object if it still runs.
class Background {
public:
    Background(const std::string& display, const std::string& binary,
               const std::vector<std::string>& args, const TempDir& dir,
               const std::vector<std::pair<std::string, std::string>>& environment = {})
        : out_path_((dir / "out").string()), err_path_((dir / "err").string()) {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // SDL's D-Bus, X11 and GL libraries keep memory past the end or are unloaded with
            // it, so leak checks cannot tell their allocations from ours; the headless runs of
            // the same programs keep checking for leaks.
            std::string sanitizer = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
            setenv("ASAN_OPTIONS", (sanitizer + ":detect_leaks=0").c_str(), 1);
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            if (chdir(dir.path().c_str()) != 0) _exit(126);
            int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv{const_cast<char*>(binary.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Background() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    pid_t pid() const { return pid_; }
    // Exit status once it ends within the timeout (128 + signal for a signal's end); nullopt if
    // it is still running.
    std::optional<int> wait_for_end(std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    std::string output() const { return read_whole_file(out_path_); }
    std::string errors() const { return read_whole_file(err_path_); }

private:
    pid_t pid_ = -1;
    std::string out_path_;
    std::string err_path_;
};

// The root window as xwd writes it (a ZPixmap of 24- or 32-bit pixels).
struct Screenshot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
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

// Waits until vortelan's window shows the grid (cell 0 drawn).
inline Screenshot wait_for_grid(const std::string& display, const TempDir& dir) {
    Screenshot shot;
    for (int attempt = 0; attempt < 50; ++attempt) {
        shot = take_screenshot(display, dir);
        if (find_cell_zero(shot)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return shot;
}

// Runs xdotool on the display against the window whose title matches title_pattern; false
// when no such window shows within ten seconds.
inline bool run_xdotool(const std::string& display, const std::string& title_pattern,
                        const std::string& commands) {
    std::string command = "DISPLAY=" + display + " timeout 10 xdotool search --sync --name '" +
                          title_pattern + "' " + commands;
    return std::system(command.c_str()) == 0;
}
