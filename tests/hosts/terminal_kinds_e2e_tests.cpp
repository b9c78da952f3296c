// The terminal host in the terminals people use, end to end: tmux panes told they are terminals
// of each colour depth and charset (the bytes the program sends are read from the pane's
// output), a pane smaller than the text screen, the host keys; and xterm under Xvfb showing
// sixel pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/png_reader.h"
#include "support/run_binary.h"
#include "support/xvfb.h"
#include "tmux_command.h"

namespace {

using namespace std::chrono_literals;

// What the SGR sequences in bytes set colours with.
struct SgrCounts {
    int direct = 0;   // 38;2 / 48;2
    int indexed = 0;  // 38;5 / 48;5
    int ansi = 0;     // 30-37, 40-47, 90-97, 100-107
    int reverse = 0;  // 7
};

SgrCounts count_sgr(const std::string& bytes) {
    SgrCounts counts;
    for (size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 2)) {
        size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || bytes[end] != 'm') continue;
        std::vector<int> values;
        std::string list = bytes.substr(at + 2, end - at - 2);
        for (size_t start = 0; start <= list.size();) {
            size_t semicolon = std::min(list.find(';', start), list.size());
            values.push_back(semicolon > start ? std::stoi(list.substr(start, semicolon - start))
                                               : 0);
            start = semicolon + 1;
        }
        for (size_t i = 0; i < values.size(); ++i) {
            int v = values[i];
            if ((v == 38 || v == 48) && i + 1 < values.size()) {
                (values[i + 1] == 2 ? counts.direct : counts.indexed)++;
                i += values[i + 1] == 2 ? 4 : 2;
            } else if ((v >= 30 && v <= 37) || (v >= 40 && v <= 47) || (v >= 90 && v <= 97) ||
                       (v >= 100 && v <= 107)) {
                ++counts.ansi;
            } else if (v == 7) {
                ++counts.reverse;
            }
        }
    }
    return counts;
}

bool has_high_bytes(const std::string& bytes) {
    for (unsigned char byte : bytes)
        if (byte >= 0x80) return true;
    return false;
}

// A program in a tmux pane of its own server, with the environment a terminal of some kind
// gives it; every byte it writes is copied to a file.
class TerminalKinds : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty() || std::string(TAVIK_BINARY).empty())
            GTEST_SKIP() << "the programs are not built";
        if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        std::filesystem::copy_file(std::string(PROJECT_DATA_DIR) + "/tavik.cfg", dir / "tavik.cfg");
    }
    void TearDown() override { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) { return run_tmux(socket, arguments); }

    // environment: NAME=value words; the program starts once its output is being copied.
    void start(int columns, int rows, const std::string& environment, const std::string& command) {
        std::string folder = dir.path().string();
        std::ofstream(dir / "run.sh") << "while [ ! -e go ]; do sleep 0.02; done\n"
                                      << "env -u COLORTERM -u LC_ALL -u LC_CTYPE " << environment
                                      << " " << command << "\necho $? > status\nsleep 60\n";
        tmux("new-session -d -c " + folder + " -x " + std::to_string(columns) + " -y " +
             std::to_string(rows) + " 'sh run.sh'");
        tmux("pipe-pane -o -t 0 'cat >> " + folder + "/bytes'");
        std::ofstream(dir / "go");
    }
    void start_vortelan(const std::string& environment, const std::string& options = "") {
        start(100, 40, environment,
              std::string(VORTELAN_BINARY) + " --display=terminal " + options);
    }
    // tavik's settings screen in Russian.
    void start_settings(int columns, int rows, const std::string& environment) {
        start(columns, rows, environment,
              std::string(TAVIK_BINARY) + " --display=terminal --keys=2:M " + PROJECT_DATA_DIR +
                  "/russian.txt");
    }

    // The pane's text once it holds text, within a few seconds; "" if it never does.
    std::string wait_for_pane(const std::string& text) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string pane = tmux("capture-pane -p -t 0");
            if (pane.find(text) != std::string::npos) return pane;
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }
    // What the program wrote once it has drawn a good part of a frame and, if asked, a character
    // beyond ASCII (a block shows once the grid has edges of two colours in a cell); a loaded
    // machine running the sanitizer build may take several seconds.
    std::string wait_for_bytes(size_t at_least, bool with_high_bytes = false) {
        std::string bytes;
        for (int attempt = 0; attempt < 300; ++attempt) {
            if (bytes.size() >= at_least && (!with_high_bytes || has_high_bytes(bytes))) break;
            std::this_thread::sleep_for(100ms);
            bytes = read_whole_file(dir / "bytes");
        }
        return bytes;
    }

    static inline int servers = 0;
    std::string socket = "kinds-test-" + std::to_string(getpid()) + "-" + std::to_string(++servers);
    TempDir dir;
};

// What each terminal kind is sent for vortelan's grid.
TEST_F(TerminalKinds, EachColourDepthGetsItsOwnSequences) {
    enum Depth { direct, indexed, ansi, mono };
    struct Case {
        const char* environment;
        const char* options;
        Depth depth;
    };
    const Case cases[] = {
        {"TERM=xterm-256color LANG=C.UTF-8", "", indexed},
        {"TERM=xterm-256color COLORTERM=truecolor LANG=C.UTF-8", "", direct},
        {"TERM=xterm LANG=C.UTF-8", "", ansi},
        {"TERM=linux LANG=C.UTF-8", "", ansi},
        {"TERM=screen LANG=C.UTF-8", "", ansi},
        {"TERM=no-such-terminal LANG=C.UTF-8", "", mono},
        {"TERM=dumb LANG=C.UTF-8", "", mono},
        {"TERM=xterm-256color COLORTERM=truecolor LANG=C.UTF-8", "--terminal-colours=16", ansi},
        {"TERM=xterm LANG=C.UTF-8", "--terminal-colours=24bit", direct},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + " " + c.options);
        tmux("kill-server");
        socket += "x";
        std::filesystem::remove(dir / "bytes");
        std::filesystem::remove(dir / "go");
        start_vortelan(c.environment, c.options);
        std::string bytes = wait_for_bytes(4000, c.depth != mono);
        if (c.depth == mono) {
            // Long enough for the grid's cells and digits to be drawn.
            std::this_thread::sleep_for(1500ms);
            bytes = read_whole_file(dir / "bytes");
        }
        SgrCounts counts = count_sgr(bytes);
        EXPECT_EQ(counts.direct > 0, c.depth == direct) << counts.direct;
        EXPECT_EQ(counts.indexed > 0, c.depth == indexed) << counts.indexed;
        EXPECT_EQ(counts.ansi > 0, c.depth == ansi) << counts.ansi;
        // Monochrome draws the grid in ASCII shades: no colour, no block characters.
        EXPECT_EQ(has_high_bytes(bytes), c.depth != mono);
    }
}

// The settings screen's Cyrillic as UTF-8, or, in the C locale, as ASCII letters.
TEST_F(TerminalKinds, TheLocaleDecidesTheCharset) {
    start_settings(100, 30, "TERM=xterm-256color LANG=C");
    EXPECT_NE(wait_for_pane("Slucajnye stolbcy"), "");
    std::string bytes = read_whole_file(dir / "bytes");
    EXPECT_FALSE(has_high_bytes(bytes));

    tmux("kill-server");
    socket += "x";
    std::filesystem::remove(dir / "bytes");
    std::filesystem::remove(dir / "go");
    start_settings(100, 30, "TERM=xterm-256color LANG=C.UTF-8");
    EXPECT_NE(wait_for_pane("Случайные столбцы"), "");
}

TEST_F(TerminalKinds, ASmallTerminalSaysTheSizeNeededUntilItGrows) {
    start_settings(40, 12, "TERM=xterm-256color LANG=C.UTF-8");
    std::string pane = wait_for_pane("Needs a terminal of 80x25 (now 40x12)");
    EXPECT_NE(pane, "");
    tmux("resize-window -t 0 -x 100 -y 30");
    EXPECT_NE(wait_for_pane("Случайные столбцы"), "");
    tmux("send-keys -t 0 Escape");
    for (int attempt = 0; attempt < 50 && read_whole_file(dir / "status").empty(); ++attempt)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(read_whole_file(dir / "status"), "0\n");
}

// F12 saves a screenshot; F9 freezes, so a key meanwhile is dropped; F7 and F8 are no keys
// (vortelan would end on any key).
TEST_F(TerminalKinds, HostKeysWorkAndNeverReachTheProgram) {
    start_vortelan("TERM=xterm-256color LANG=C.UTF-8 XDG_PICTURES_DIR=" + dir.path().string());
    wait_for_bytes(4000);
    tmux("send-keys -t 0 F12");
    bool saved = false;
    for (int attempt = 0; attempt < 50 && !saved; ++attempt) {
        std::this_thread::sleep_for(100ms);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            saved = saved || entry.path().filename().string().rfind("vortelan-", 0) == 0;
    }
    EXPECT_TRUE(saved) << "no screenshot in " << dir.path();
    // The path printed on standard error is drawn over again.
    std::this_thread::sleep_for(300ms);
    std::string pane = tmux("capture-pane -p -t 0");
    EXPECT_EQ(pane.find("screenshot"), std::string::npos) << pane;
    tmux("send-keys -t 0 F7 F8 F9");
    std::this_thread::sleep_for(300ms);
    tmux("send-keys -t 0 Escape");
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(read_whole_file(dir / "status"), "") << "a key reached the frozen program";
    tmux("send-keys -t 0 F9");
    std::this_thread::sleep_for(300ms);
    tmux("send-keys -t 0 Escape");
    for (int attempt = 0; attempt < 100 && read_whole_file(dir / "status").empty(); ++attempt)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(read_whole_file(dir / "status"), "0\n");
}

// Sixel colour registers take percentages, so a colour comes back within 1% of 255 (VGA blue
// 170 as 67%, 171).
bool near(Rgb shown, Rgb drawn) {
    return std::abs(shown.red - drawn.red) <= 2 && std::abs(shown.green - drawn.green) <= 2 &&
           std::abs(shown.blue - drawn.blue) <= 2;
}

std::optional<std::pair<int, int>> find_near(const Screenshot& shot, Rgb colour) {
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (near(shot.at(x, y), colour)) return std::pair{x, y};
    return std::nullopt;
}

// xterm as a VT340 answers the device attributes with sixel: the grid is shown in real pixels,
// 1:1 at 640x480, cell 2's digit exactly as the program draws it.
TEST(TerminalSixel, XtermShowsTheGridPixelForPixel) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    if (std::system("command -v xterm > /dev/null") != 0) GTEST_SKIP() << "no xterm";
    VirtualDisplay display(1024, 768);
    if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start";
    TempDir dir;
    RunResult reference =
        run_binary(VORTELAN_BINARY, {"--display=none", "--clock=virtual", "--run-ticks=20",
                                     "--snapshot=" + (dir / "reference.png").string()});
    ASSERT_EQ(reference.status, 0);
    PngImage drawn;
    ASSERT_TRUE(read_png(dir / "reference.png", drawn));
    auto drawn_at = [&](int x, int y) {
        auto [r, g, b] = drawn.rgb_at(x, y);
        return Rgb{r, g, b};
    };

    Background xterm(
        display.name(), "/usr/bin/xterm",
        {"-ti", "vt340", "-geometry", "110x40+0+0", "-e", VORTELAN_BINARY, "--display=terminal"},
        dir, {{"LANG", "C.UTF-8"}});
    const Rgb blue{0, 0, 170};
    // Cells 0 and 1, their frames, and cell 2, a prime that stays unmarked for seconds, with its
    // digit, at the place of cell 0's top-left corner: the pixels that differ from the drawing.
    auto wrong_pixels = [&](const Screenshot& shot, int left, int top) {
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 48; ++x) wrong += !near(shot.at(left + x, top + y), drawn_at(x, y));
        return wrong;
    };
    // xterm paints a sixel picture as it arrives: a screenshot may catch it half drawn, so the
    // screen is looked at until the cells are whole.
    Screenshot shot;
    bool found = false;
    int left = 0, top = 0;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
        shot = take_screenshot(display.name(), dir);
        std::optional<std::pair<int, int>> blue_at = find_near(shot, blue);
        found = blue_at.has_value();
        if (!found) continue;
        left = blue_at->first - 1;
        top = blue_at->second - 1;
        if (wrong_pixels(shot, left, top) == 0) break;
    }
    ASSERT_TRUE(found) << "no blue cell 0 on the screen";
    int digit_pixels = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 48; ++x) {
            EXPECT_TRUE(near(shot.at(left + x, top + y), drawn_at(x, y)))
                << x << "," << y << ": " << shot.at(left + x, top + y) << " for " << drawn_at(x, y);
            digit_pixels += drawn_at(x, y) == Rgb{255, 255, 255};
        }
    }
    EXPECT_GT(digit_pixels, 10);
}

// Pixels of the shot that are not near the drawing placed at (left, top), counted up to limit.
int64_t wrong_pixels_at(const Screenshot& shot, const PngImage& drawn, int left, int top,
                        int64_t limit) {
    int64_t wrong = 0;
    for (int y = 0; y < drawn.height && wrong < limit; ++y)
        for (int x = 0; x < drawn.width && wrong < limit; ++x) {
            auto [r, g, b] = drawn.rgb_at(x, y);
            wrong += !near(shot.at(left + x, top + y), Rgb{r, g, b});
        }
    return wrong;
}

// The procession at twenty times the rate: after the first frame every frame sends only the runs
// of cells that changed, several to an image, transparent between them. When vortelan waits on
// its final picture xterm shows every pixel of it, 1:1, somewhere near its top left.
TEST(TerminalSixel, XtermEndsOnTheWholeFinalPictureAfterPartialFrames) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    if (std::system("command -v xterm > /dev/null") != 0) GTEST_SKIP() << "no xterm";
    VirtualDisplay display(1024, 768);
    if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start";
    TempDir dir;
    RunResult reference = run_binary(
        VORTELAN_BINARY,
        {"--display=none", "--clock=virtual", "--snapshot=" + (dir / "final.png").string()});
    ASSERT_EQ(reference.status, 0) << reference.err;
    PngImage final_picture;
    ASSERT_TRUE(read_png(dir / "final.png", final_picture));
    Background xterm(display.name(), "/usr/bin/xterm",
                     {"-ti", "vt340", "-geometry", "110x40+0+0", "-e", VORTELAN_BINARY,
                      "--display=terminal", "--speed=20"},
                     dir, {{"LANG", "C.UTF-8"}});
    constexpr int places = 40;  // the picture starts within this many pixels of the corner
    auto shown_at = [&](const Screenshot& shot) -> std::optional<std::pair<int, int>> {
        for (int top = 0; top < places; ++top)
            for (int left = 0; left < places; ++left)
                if (wrong_pixels_at(shot, final_picture, left, top, 1) == 0)
                    return std::pair{left, top};
        return std::nullopt;
    };
    Screenshot shot;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(500ms);
        shot = take_screenshot(display.name(), dir);
        if (shown_at(shot)) return;
    }
    int64_t fewest = INT64_MAX;
    for (int top = 0; top < places; ++top)
        for (int left = 0; left < places; ++left)
            fewest = std::min(fewest, wrong_pixels_at(shot, final_picture, left, top, fewest));
    ADD_FAILURE() << "xterm never showed the final picture whole: at best " << fewest << " of "
                  << final_picture.width * final_picture.height << " pixels differ";
}

}  // namespace
