// The window host under a virtual X server: what the window shows, letter-boxing, and keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/run_binary.h"

namespace {

using namespace std::chrono_literals;

struct Rgb {
    int red, green, blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

constexpr Rgb black{0, 0, 0}, blue{0, 0, 170}, dark_grey{85, 85, 85}, white{255, 255, 255};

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
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }  // "" when Xvfb did not start

private:
    pid_t pid_ = -1;
    std::string name_;
};

// A program running in the background with its standard output in a file.
class Background {
public:
    Background(const std::string& display, const std::vector<std::string>& args, const TempDir& dir)
        : out_path_((dir / "out").string()) {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            std::vector<char*> argv{const_cast<char*>(VORTELAN_BINARY)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(VORTELAN_BINARY, argv.data());
            _exit(127);
        }
    }
    ~Background() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Exit status once it ends within the timeout; nullopt if it is still running.
    std::optional<int> wait_for_end(std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }
    std::string output() const { return read_whole_file(out_path_); }

private:
    pid_t pid_ = -1;
    std::string out_path_;
};

uint32_t big_endian(const std::string& bytes, size_t at) {
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

int mask_shift(uint32_t mask) { return mask == 0 ? 0 : __builtin_ctz(mask); }

// The root window as xwd writes it (a ZPixmap of 32-bit pixels).
struct Screenshot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Screenshot take_screenshot(const std::string& display, const TempDir& dir) {
    std::string path = (dir / "shot.xwd").string();
    std::string command = "xwd -root -silent -display " + display + " > " + path;
    Screenshot shot;
    if (std::system(command.c_str()) != 0) return shot;
    std::string xwd = read_whole_file(path);
    if (xwd.size() < 100) return shot;
    uint32_t header_size = big_endian(xwd, 0);
    uint32_t bits_per_pixel = big_endian(xwd, 44), bytes_per_line = big_endian(xwd, 48);
    uint32_t masks[3] = {big_endian(xwd, 56), big_endian(xwd, 60), big_endian(xwd, 64)};
    bool lsb_first = big_endian(xwd, 28) == 0;
    uint32_t colours = big_endian(xwd, 76);
    int width = static_cast<int>(big_endian(xwd, 16)), height = static_cast<int>(big_endian(xwd, 20));
    size_t data = header_size + colours * 12;
    size_t pixel_bytes = bits_per_pixel / 8;  // 3 or 4; lines may be padded
    if ((pixel_bytes != 3 && pixel_bytes != 4) || xwd.size() < data + static_cast<size_t>(bytes_per_line) * height)
        return shot;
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
            for (int i = 0; i < 3; ++i) c[i] = static_cast<int>((value & masks[i]) >> mask_shift(masks[i]));
            shot.pixels.push_back({c[0], c[1], c[2]});
        }
    }
    return shot;
}

// Where the picture's top-left pixel is: cell 0's blue square starts one pixel in.
std::optional<std::pair<int, int>> find_cell_zero(const Screenshot& shot) {
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) == blue) return std::pair{x, y};
    return std::nullopt;
}

// Waits until the window shows the grid (cell 0 drawn).
Screenshot wait_for_grid(const std::string& display, const TempDir& dir) {
    Screenshot shot;
    for (int attempt = 0; attempt < 50; ++attempt) {
        shot = take_screenshot(display, dir);
        if (find_cell_zero(shot)) break;
        std::this_thread::sleep_for(200ms);
    }
    return shot;
}

bool run_xdotool(const std::string& display, const std::string& commands) {
    std::string command = "DISPLAY=" + display + " xdotool search --sync --name '^vortelan$' " + commands;
    return std::system(command.c_str()) == 0;
}

class WindowHost : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
        if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start: no window test";
    }
    VirtualDisplay display{1280, 800};
    TempDir dir;
};

// The grid at 1:1 in a 640x480 window, then the window widened: the 4:3 picture is scaled to
// the height and letter-boxed, black at both sides.
TEST_F(WindowHost, ShowsTheGridAsALetterBoxedFourByThreePicture) {
    Background program(display.name(), {"--display=window"}, dir);
    Screenshot shot = wait_for_grid(display.name(), dir);
    auto origin = find_cell_zero(shot);
    ASSERT_TRUE(origin) << "no blue cell 0 on the screen";
    auto [left, top] = *origin;
    --left, --top;
    auto pixel = [&](int x, int y) { return shot.at(left + x, top + y); };
    EXPECT_EQ(pixel(8, 8), blue);          // cell 0 inside
    EXPECT_EQ(pixel(15, 8), black);        // its frame
    EXPECT_EQ(pixel(24, 8), blue);         // cell 1
    EXPECT_EQ(pixel(40, 2), dark_grey);    // cell 2, a prime, stays unmarked for seconds
    bool digit = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 32; x < 48; ++x) digit = digit || pixel(x, y) == white;
    EXPECT_TRUE(digit) << "cell 2 shows no white digit";
    EXPECT_EQ(pixel(639, 479), black);     // below the grid's last row

    // 1200x600: the picture is 800x600, 200 pixels from either side.
    ASSERT_TRUE(run_xdotool(display.name(), "windowsize --sync 1200 600"));
    std::this_thread::sleep_for(500ms);
    shot = take_screenshot(display.name(), dir);
    auto scaled = [&](int x, int y) { return shot.at(left + 200 + x * 5 / 4, top + y * 5 / 4); };
    EXPECT_EQ(scaled(8, 8), blue);
    EXPECT_EQ(scaled(24, 8), blue);
    EXPECT_EQ(scaled(40, 2), dark_grey);
    for (int y : {0, 300, 599}) {
        EXPECT_EQ(shot.at(left + 100, top + y), black) << "left bar at y " << y;
        EXPECT_EQ(shot.at(left + 1100, top + y), black) << "right bar at y " << y;
    }
}

// Esc reaches the program as the PC's Esc: the quit path ends with its two lines printed.
TEST_F(WindowHost, EscEndsTheProgramWithItsTwoLines) {
    Background program(display.name(), {"--display=window"}, dir);
    ASSERT_TRUE(find_cell_zero(wait_for_grid(display.name(), dir)));
    ASSERT_TRUE(run_xdotool(display.name(), "windowfocus --sync key Escape"));
    EXPECT_EQ(program.wait_for_end(10s), 0);
    std::string out = program.output();
    EXPECT_NE(out.find("Eratosthenes"), std::string::npos) << out;
    EXPECT_GE(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

// Alt+Enter toggles fullscreen and never reaches the program: the Enter would end it.
TEST_F(WindowHost, AltEnterIsNotAKeyOfTheProgram) {
    Background program(display.name(), {"--display=window"}, dir);
    ASSERT_TRUE(find_cell_zero(wait_for_grid(display.name(), dir)));
    ASSERT_TRUE(run_xdotool(display.name(), "windowfocus --sync key alt+Return"));
    EXPECT_EQ(program.wait_for_end(3s), std::nullopt) << "the program saw the key";
}

}  // namespace
