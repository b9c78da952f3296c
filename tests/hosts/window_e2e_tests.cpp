// The window host under a virtual X server: what the window shows, letter-boxing, and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/png_reader.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;

constexpr Rgb black{0, 0, 0}, blue{0, 0, 170}, dark_grey{85, 85, 85}, white{255, 255, 255};

bool run_xdotool(const std::string& display, const std::string& commands) {
    return ::run_xdotool(display, "^vortelan$", commands);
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
    Background program(display.name(), VORTELAN_BINARY, {"--display=window"}, dir);
    Screenshot shot = wait_for_grid(display.name(), dir);
    auto origin = find_cell_zero(shot);
    ASSERT_TRUE(origin) << "no blue cell 0 on the screen";
    auto [left, top] = *origin;
    --left, --top;
    auto pixel = [&](int x, int y) { return shot.at(left + x, top + y); };
    EXPECT_EQ(pixel(8, 8), blue);        // cell 0 inside
    EXPECT_EQ(pixel(15, 8), black);      // its frame
    EXPECT_EQ(pixel(24, 8), blue);       // cell 1
    EXPECT_EQ(pixel(40, 2), dark_grey);  // cell 2, a prime, stays unmarked for seconds
    bool digit = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 32; x < 48; ++x) digit = digit || pixel(x, y) == white;
    EXPECT_TRUE(digit) << "cell 2 shows no white digit";
    EXPECT_EQ(pixel(639, 479), black);  // below the grid's last row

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

// Esc reaches the program as the PC's Esc: the quit path ends with its two lines printed. Only
// the press is sent: the program ends on it, and a release sent after would meet a window that
// is gone (xdotool then fails with BadWindow).
TEST_F(WindowHost, EscEndsTheProgramWithItsTwoLines) {
    Background program(display.name(), VORTELAN_BINARY, {"--display=window"}, dir);
    ASSERT_TRUE(find_cell_zero(wait_for_grid(display.name(), dir)));
    ASSERT_TRUE(run_xdotool(display.name(), "windowfocus --sync keydown Escape"));
    EXPECT_EQ(program.wait_for_end(10s), 0);
    std::string out = program.output();
    EXPECT_NE(out.find("Eratosthenes"), std::string::npos) << out;
    EXPECT_GE(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

// Alt+Enter toggles fullscreen and never reaches the program: the Enter would end it.
TEST_F(WindowHost, AltEnterIsNotAKeyOfTheProgram) {
    Background program(display.name(), VORTELAN_BINARY, {"--display=window"}, dir);
    ASSERT_TRUE(find_cell_zero(wait_for_grid(display.name(), dir)));
    ASSERT_TRUE(run_xdotool(display.name(), "windowfocus --sync key alt+Return"));
    EXPECT_EQ(program.wait_for_end(3s), std::nullopt) << "the program saw the key";
}

// S on tavik's settings screen saves its settings, and the title says so for a few seconds.
TEST_F(WindowHost, TheTitleSaysWhenTheSettingsAreSaved) {
    if (std::string(TAVIK_BINARY).empty()) GTEST_SKIP() << "tavik is not built";
    for (const char* file : {"tavik.cfg", "english.txt"})
        std::filesystem::copy_file(std::string(PROJECT_DATA_DIR "/") + file, dir.path() / file);
    Background program(display.name(), TAVIK_BINARY, {"--display=window", "english.txt"}, dir);
    ASSERT_TRUE(::run_xdotool(display.name(), "^tavik$", "windowfocus --sync key --delay 100 m s"));
    EXPECT_TRUE(::run_xdotool(display.name(), R"(^tavik \(saved tavik\.cfg\)$)", "> /dev/null"));
    EXPECT_TRUE(::run_xdotool(display.name(), "^tavik$", "windowfocus --sync keydown Escape"));
    EXPECT_EQ(program.wait_for_end(10s), 0);
}

// The window's pixels against the picture the program ends on, scaled as the window scales it:
// the picture under each window pixel's centre, black bars beside it or above and below it.
// The count of wrong pixels.
int wrong_pixels(const Screenshot& shot, int left, int top, int width, int height,
                 const PngImage& picture) {
    int picture_width = std::min(width, height * 4 / 3);
    int picture_height = std::min(height, width * 3 / 4);
    int picture_left = (width - picture_width) / 2;
    int picture_top = (height - picture_height) / 2;
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb expected = black;
            int px = x - picture_left, py = y - picture_top;
            if (px >= 0 && px < picture_width && py >= 0 && py < picture_height) {
                auto c = picture.rgb_at((2 * px + 1) * picture.width / (2 * picture_width),
                                        (2 * py + 1) * picture.height / (2 * picture_height));
                expected = {c[0], c[1], c[2]};
            }
            wrong += shot.at(left + x, top + y) != expected;
        }
    }
    return wrong;
}

// The sieve and the procession change a few cells a frame and the window sends only what
// changed; resized while they run and back again, the window must end showing exactly the
// picture a headless run ends on.
TEST_F(WindowHost, PartialUpdatesEndOnThePictureExactlyAfterResizes) {
    std::string expected_path = (dir / "expected.png").string();
    RunResult headless = run_binary(
        VORTELAN_BINARY, {"--display=none", "--speed=100", "--snapshot=" + expected_path});
    ASSERT_EQ(headless.status, 0);
    PngImage expected;
    ASSERT_TRUE(read_png(expected_path, expected));

    Background program(display.name(), VORTELAN_BINARY, {"--display=window", "--speed=50"}, dir);
    ASSERT_TRUE(run_xdotool(display.name(), "windowmove --sync 0 0 windowsize --sync 1000 600"));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(run_xdotool(display.name(), "windowsize --sync 1200 600"));
    // 1200x600 while the procession goes on: the picture 800x600 between black bars.
    int wrong = -1;
    for (int attempt = 0; attempt < 60 && wrong != 0; ++attempt) {
        std::this_thread::sleep_for(250ms);
        wrong = wrong_pixels(take_screenshot(display.name(), dir), 0, 0, 1200, 600, expected);
    }
    EXPECT_EQ(wrong, 0) << "window pixels unlike the end picture at 1200x600";
    // Back to 640x480: pixel for pixel.
    ASSERT_TRUE(run_xdotool(display.name(), "windowsize --sync 640 480"));
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::this_thread::sleep_for(250ms);
        wrong = wrong_pixels(take_screenshot(display.name(), dir), 0, 0, 640, 480, expected);
        if (wrong == 0) break;
    }
    EXPECT_EQ(wrong, 0) << "window pixels unlike the end picture at 640x480";
}

// The server scales the picture where its filter gives the host's own pixels and the host
// scales it elsewhere, or where the server has no Render: at whole and fractional scales, with
// bars whose width is no multiple of the scale, and at a size no filter step suits (933x700
// in 1000x700), the window must show exactly the picture, both ways.
TEST(WindowScaling, EverySizeShowsThePictureExactlyWithAndWithoutRender) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    TempDir dir;
    std::string expected_path = (dir.path() / "expected.png").string();
    RunResult headless = run_binary(
        VORTELAN_BINARY, {"--display=none", "--speed=100", "--snapshot=" + expected_path});
    ASSERT_EQ(headless.status, 0);
    PngImage expected;
    ASSERT_TRUE(read_png(expected_path, expected));
    const std::pair<int, int> sizes[] = {{1283, 960}, {1920, 1443}, {2883, 2160},
                                         {1000, 700}, {1280, 960},  {640, 480}};
    for (bool render : {true, false}) {
        std::vector<std::string> options;
        if (!render) options = {"-extension", "RENDER"};
        VirtualDisplay display{2900, 2170, 24, options};
        ASSERT_FALSE(display.name().empty()) << "Xvfb cannot start";
        Background program(display.name(), VORTELAN_BINARY, {"--display=window", "--speed=100"},
                           dir);
        for (auto [width, height] : sizes) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) +
                         (render ? " with Render" : " without Render"));
            ASSERT_TRUE(run_xdotool(display.name(), "windowmove --sync 0 0 windowsize --sync " +
                                                        std::to_string(width) + " " +
                                                        std::to_string(height)));
            int wrong = -1;
            for (int attempt = 0; attempt < 60 && wrong != 0; ++attempt) {
                std::this_thread::sleep_for(250ms);
                wrong = wrong_pixels(take_screenshot(display.name(), dir), 0, 0, width, height,
                                     expected);
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// The size of vortelan's window as the X server has it, once the window shows; 0x0 when none
// shows within ten seconds.
std::pair<int, int> window_size(const std::string& display) {
    std::string command = "DISPLAY=" + display +
                          " timeout 10 xdotool search --sync --name '^vortelan$' "
                          "getwindowgeometry --shell";
    std::pair<int, int> size{0, 0};
    FILE* out = popen(command.c_str(), "r");
    if (!out) return size;
    char line[128];
    while (std::fgets(line, sizeof line, out)) {
        std::sscanf(line, "WIDTH=%d", &size.first);
        std::sscanf(line, "HEIGHT=%d", &size.second);
    }
    pclose(out);
    return size;
}

// Without --scale the window takes the largest whole scale that leaves room around it. A window
// is never larger than the screen: a scale the screen cannot hold opens at the largest whole
// scale that fits, saying so, and a screen smaller than the picture gets the largest 4:3 window
// it holds.
TEST(WindowOpening, TheWindowFitsTheScreen) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    struct Case {
        int screen_width, screen_height;
        const char* scale;  // "" for none
        std::pair<int, int> window;
        const char* note;  // on standard error, "" for none
    };
    const Case cases[] = {
        {640, 480, "", {640, 480}, ""},
        {1280, 1024, "", {640, 480}, ""},  // 1280x960 would leave no room for a title bar
        {1920, 1080, "", {1280, 960}, ""},
        {3840, 2160, "", {2560, 1920}, ""},
        {600, 400, "", {532, 399}, ""},
        {1920, 1080, "--scale=1", {640, 480}, ""},  // a scale asked for wins
        {3840, 2160, "--scale=3", {1920, 1440}, ""},
        {1400,
         1000,
         "--scale=16",
         {1280, 960},
         "vortelan: --scale=16 does not fit the 1400x1000 screen: the window is 1280x960\n"},
        {1400, 1000, "--scale=2", {1280, 960}, ""},
        {600, 400, "--scale=1", {532, 399}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " on " + std::to_string(c.screen_width) + "x" +
                     std::to_string(c.screen_height));
        VirtualDisplay display{c.screen_width, c.screen_height};
        if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start: no window test";
        TempDir dir;
        std::vector<std::string> args{"--display=window"};
        if (*c.scale) args.push_back(c.scale);
        Background program(display.name(), VORTELAN_BINARY, args, dir);
        EXPECT_EQ(window_size(display.name()), c.window);
        EXPECT_EQ(program.errors(), c.note);
    }
}

}  // namespace
