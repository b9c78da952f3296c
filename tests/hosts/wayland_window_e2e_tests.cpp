// The window host on a Wayland compositor (a headless sway): the picture in the output's
// physical pixels at output scales 1, 2 and 1.5, letter-boxed in a wider window and fullscreen,
// the host keys and the title, Wayland chosen over a reachable X server, the reason a window
// could not open, and the desktop's idle timeout while a window is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/png_reader.h"
#include "support/sway.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A rectangle of the layout, in logical pixels, or of an output's picture, in physical ones.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// A window as sway has it: its content's place in the layout, its title, whether fullscreen.
struct SwayWindow {
    Area content;
    std::string title;
    bool fullscreen = false;
};

int number_after(const std::string& json, size_t from, const std::string& key) {
    size_t at = json.find("\"" + key + "\": ", from);
    return at == std::string::npos ? 0 : std::atoi(json.c_str() + at + key.size() + 4);
}

Area area_at(const std::string& json, size_t at) {
    return {number_after(json, at, "x"), number_after(json, at, "y"),
            number_after(json, at, "width"), number_after(json, at, "height")};
}

// swaymsg writes a window's rectangles, then its title, its fullscreen mode and its app_id, and
// its children only after them: the last of each before the app_id are the window's own.
std::optional<SwayWindow> find_window(const HeadlessSway& sway, const std::string& app_id) {
    std::optional<std::string> tree = sway.swaymsg({"-t", "get_tree"});
    if (!tree) return std::nullopt;
    size_t id = tree->find("\"app_id\": \"" + app_id + "\"");
    if (id == std::string::npos) return std::nullopt;
    size_t rect = tree->rfind("\"rect\": {", id);
    size_t window_rect = tree->rfind("\"window_rect\": {", id);
    size_t name = tree->rfind("\"name\": \"", id);
    size_t mode = tree->rfind("\"fullscreen_mode\": ", id);
    if (rect == std::string::npos || window_rect == std::string::npos ||
        name == std::string::npos || mode == std::string::npos)
        return std::nullopt;
    SwayWindow window;
    Area outer = area_at(*tree, rect), inner = area_at(*tree, window_rect);
    window.content = {outer.x + inner.x, outer.y + inner.y, inner.width, inner.height};
    size_t title = name + 9;
    window.title = tree->substr(title, tree->find('"', title) - title);
    window.fullscreen = (*tree)[mode + 19] == '1';
    return window;
}

// An output's place in the layout (its rectangle comes before its name).
Area output_area(const HeadlessSway& sway, const std::string& output) {
    std::optional<std::string> outputs = sway.swaymsg({"-t", "get_outputs"});
    size_t name = outputs ? outputs->find("\"name\": \"" + output + "\"") : std::string::npos;
    if (name == std::string::npos) return {};
    return area_at(*outputs, outputs->rfind("\"rect\": {", name));
}

// The window's pixels in a picture of the output it is on, at the output's scale.
Area physical(const Area& content, const Area& output, double scale) {
    auto at = [scale](int logical) { return static_cast<int>(std::lrint(logical * scale)); };
    return {at(content.x - output.x), at(content.y - output.y), at(content.width),
            at(content.height)};
}

// The pixels of shot in area unlike the program's picture scaled as the window scales it: the
// picture under each pixel's centre, in a 4:3 box centred in the area, black around it.
int wrong_pixels(const PngImage& shot, const Area& area, const PngImage& picture) {
    if (area.x < 0 || area.y < 0 || area.x + area.width > shot.width ||
        area.y + area.height > shot.height)
        return area.width * area.height + 1;
    int box_width = std::min(area.width, area.height * 4 / 3);
    int box_height = std::min(area.height, area.width * 3 / 4);
    int box_left = (area.width - box_width) / 2, box_top = (area.height - box_height) / 2;
    int wrong = 0;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            std::array<uint8_t, 3> expected{0, 0, 0};
            int px = x - box_left, py = y - box_top;
            if (px >= 0 && px < box_width && py >= 0 && py < box_height)
                expected = picture.rgb_at((2 * px + 1) * picture.width / (2 * box_width),
                                          (2 * py + 1) * picture.height / (2 * box_height));
            wrong += shot.rgb_at(area.x + x, area.y + y) != expected;
        }
    }
    return wrong;
}

class WaylandWindow : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty() || std::string(TAVIK_BINARY).empty())
            GTEST_SKIP() << "the programs are not built";
        if (!fs::exists("/usr/bin/sway"))
            GTEST_SKIP() << "sway is not installed (./install-deps.sh test): no Wayland test";
        sway.emplace();
        ASSERT_TRUE(sway->ready()) << sway->why_not();
        vortelan = sway->copy_program_in(VORTELAN_BINARY).string();
        tavik = sway->copy_program_in(TAVIK_BINARY).string();
        for (const char* file : {"tavik.cfg", "english.txt"})
            sway->copy_in(fs::path(PROJECT_DATA_DIR) / file);
    }

    // vortelan's final picture, as a headless run ends on it.
    PngImage final_picture() {
        fs::path file = dir.path() / "final.png";
        RunResult headless = run_binary(
            VORTELAN_BINARY, {"--display=none", "--speed=100", "--snapshot=" + file.string()});
        PngImage picture;
        EXPECT_EQ(headless.status, 0) << headless.err;
        EXPECT_TRUE(read_png(file, picture));
        return picture;
    }

    // Waits for the program's window to satisfy shown.
    template <class Shown>
    std::optional<SwayWindow> wait_for_window(const std::string& app_id, Shown shown,
                                              std::chrono::seconds timeout = 30s) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            std::optional<SwayWindow> window = find_window(*sway, app_id);
            if (window && shown(*window)) return window;
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }
    std::optional<SwayWindow> wait_for_window(const std::string& app_id) {
        return wait_for_window(app_id, [](const SwayWindow&) { return true; });
    }

    // Waits until the window's pixels in the output's picture are the picture exactly; the
    // count of wrong pixels in the last look.
    int wait_for_exact(const std::string& output, double scale, const PngImage& picture) {
        int wrong = -1;
        PngImage shot;
        sway->wait_for_picture(
            output,
            [&](const PngImage& taken) {
                std::optional<SwayWindow> window = find_window(*sway, "vortelan");
                if (!window) return false;
                Area area = physical(window->content, output_area(*sway, output), scale);
                wrong = wrong_pixels(taken, area, picture);
                return wrong == 0;
            },
            shot);
        return wrong;
    }

    std::optional<HeadlessSway> sway;
    std::string vortelan, tavik;
    TempDir dir;
};

// At scale 1 a 640x480 window is the picture pixel for pixel; at scale 2 it is 1280x960 output
// pixels, each picture pixel a block of 2x2 (no smoothing); widened to 1200x600 at scale 1, the
// picture is 800x600 between black bars. The title is the program's name.
TEST_F(WaylandWindow, ShowsThePictureExactlyInPhysicalPixels) {
    PngImage picture = final_picture();
    ASSERT_TRUE(sway->add_output("HEADLESS-2", {"resolution 1600x1200", "scale 2"}));
    struct Case {
        const char* output;
        double scale;
    };
    for (const Case& c : {Case{"HEADLESS-1", 1}, Case{"HEADLESS-2", 2}}) {
        SCOPED_TRACE(c.output);
        ASSERT_TRUE(sway->focus_output(c.output));
        auto program = sway->start(vortelan, {"--display=window", "--speed=100"});
        std::optional<SwayWindow> window = wait_for_window("vortelan");
        ASSERT_TRUE(window) << program->errors();
        EXPECT_EQ(window->title, "vortelan");
        EXPECT_EQ(window->content.width, 640);
        EXPECT_EQ(window->content.height, 480);
        EXPECT_EQ(wait_for_exact(c.output, c.scale, picture), 0);
        if (c.scale == 1) {
            // sway's size includes the title bar and the borders: the content is a little
            // smaller, still wider than 4:3.
            ASSERT_TRUE(sway->swaymsg({"[app_id=vortelan]", "resize", "set", "1200", "600"}));
            std::optional<SwayWindow> wide = wait_for_window(
                "vortelan", [](const SwayWindow& w) { return w.content.width > 1000; });
            ASSERT_TRUE(wide);
            EXPECT_GT(wide->content.width * 3, wide->content.height * 4);
            EXPECT_EQ(wait_for_exact(c.output, c.scale, picture), 0)
                << "at " << wide->content.width << "x" << wide->content.height;
        }
        program->send(SIGTERM);
        EXPECT_EQ(program->wait_for_end(10s), 128 + SIGTERM) << program->errors();
    }
}

// sway 1.7 tells a client of an output at scale 1.5 to draw at scale 2 and scales the buffer
// down itself, smoothly unless the output's filter is nearest: a client cannot be sharper
// there. The window is 960x720 output pixels either way; the share of them that are the
// picture's colours exactly is printed.
TEST_F(WaylandWindow, AtAFractionalScaleTheCompositorScalesTheWindow) {
    PngImage picture = final_picture();
    ASSERT_TRUE(sway->add_output("HEADLESS-2", {"resolution 1600x1200", "scale 1.5"}));
    ASSERT_TRUE(sway->focus_output("HEADLESS-2"));
    auto program = sway->start(vortelan, {"--display=window", "--speed=100"});
    ASSERT_TRUE(wait_for_window("vortelan")) << program->errors();
    for (const char* filter : {"smart", "nearest"}) {
        SCOPED_TRACE(filter);
        ASSERT_TRUE(sway->swaymsg({"output", "HEADLESS-2", "scale_filter", filter}));
        // The final picture, once the program's own pixels are all there (some stay exact
        // even when smoothed: the inside of each cell).
        int wrong = -1;
        Area area;
        PngImage shot;
        sway->wait_for_picture(
            "HEADLESS-2",
            [&](const PngImage& taken) {
                std::optional<SwayWindow> window = find_window(*sway, "vortelan");
                if (!window) return false;
                area = physical(window->content, output_area(*sway, "HEADLESS-2"), 1.5);
                int now = wrong_pixels(taken, area, picture);
                bool same = now == wrong;
                wrong = now;
                return same;
            },
            shot);
        EXPECT_EQ(area.width, 960);
        EXPECT_EQ(area.height, 720);
        double exact = 100.0 * (area.width * area.height - wrong) / (area.width * area.height);
        std::printf("scale 1.5, scale_filter %s: %.1f %% of the window's %dx%d pixels exact\n",
                    filter, exact, area.width, area.height);
        RecordProperty(std::string("exact_percent_") + filter, std::to_string(exact));
        EXPECT_GT(exact, 50) << "the picture is not in the window";
    }
}

// With an X server reachable too, the window opens on the Wayland compositor that
// WAYLAND_DISPLAY names, as --display=window or by default; SDL_VIDEODRIVER still chooses X.
TEST_F(WaylandWindow, WaylandIsChosenOverAnXServerUnlessSdlIsTold) {
    VirtualDisplay x_server{1024, 768};
    if (x_server.name().empty()) GTEST_SKIP() << "Xvfb cannot start";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Environment environment;
        bool on_wayland;
    };
    const Case cases[] = {
        {"--display=window", {"--display=window"}, {{"DISPLAY", x_server.name()}}, true},
        {"no --display", {}, {{"DISPLAY", x_server.name()}}, true},
        {"SDL_VIDEODRIVER=x11",
         {"--display=window"},
         {{"DISPLAY", x_server.name()}, {"SDL_VIDEODRIVER", "x11"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto program = sway->start(vortelan, c.args, c.environment);
        if (c.on_wayland) {
            EXPECT_TRUE(wait_for_window("vortelan")) << program->errors();
        } else {
            EXPECT_TRUE(run_xdotool(x_server.name(), "^vortelan$", "getwindowname"))
                << program->errors();
            EXPECT_FALSE(find_window(*sway, "vortelan"));
        }
        program->send(SIGTERM);
        EXPECT_EQ(program->wait_for_end(10s), 128 + SIGTERM) << program->errors();
    }
}

// A window that cannot open says why: SDL's reason and the driver it tried.
TEST_F(WaylandWindow, AWindowThatCannotOpenSaysWhy) {
    auto program =
        sway->start(vortelan, {"--display=window"},
                    {{"WAYLAND_DISPLAY", "no-such-compositor"}, {"SDL_VIDEODRIVER", "wayland"}});
    EXPECT_EQ(program->wait_for_end(30s), 1);
    std::string errors = program->errors();
    EXPECT_EQ(errors.rfind("vortelan: cannot open a window: ", 0), 0) << errors;
    EXPECT_EQ(errors.find("SDL gave no reason"), std::string::npos) << errors;
    EXPECT_NE(errors.find("wayland"), std::string::npos) << errors;
}

bool appears(const fs::path& file, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The desktop may rest while tavik's window is shown: swayidle's timeout of 2 s fires. With
// --keep-awake it does not within 6 s. That wait is bounded, not an event: it cannot fail on
// a slow machine, as a slow swayidle only fires later, and the same timeout fires in about
// 2 s when the window lets it (the case before it, with 30 s to do so).
TEST_F(WaylandWindow, TheDesktopMayRestUnlessAskedToKeepAwake) {
    struct Case {
        bool keep_awake;
        const char* file;
    };
    for (const Case& c : {Case{false, "rested"}, Case{true, "rested-awake"}}) {
        SCOPED_TRACE(c.keep_awake ? "--keep-awake" : "by default");
        std::vector<std::string> args{"--display=window", "english.txt"};
        if (c.keep_awake) args.insert(args.begin(), "--keep-awake");
        auto program = sway->start(tavik, args);
        ASSERT_TRUE(wait_for_window("tavik")) << program->errors();
        fs::path file = sway->files() / c.file;
        auto idle =
            sway->start("/usr/bin/swayidle", {"-w", "timeout", "2", "touch " + file.string()});
        if (c.keep_awake)
            EXPECT_FALSE(appears(file, 6s)) << "the desktop went idle";
        else
            EXPECT_TRUE(appears(file, 30s)) << "the desktop never went idle";
        EXPECT_EQ(program->wait_for_end(0ms), std::nullopt) << "tavik ended" << program->errors();
        idle->send(SIGTERM);
        idle->wait_for_end(10s);
        program->send(SIGTERM);
        program->wait_for_end(10s);
    }
}

// F11 and Alt+Enter make the window fullscreen and back, where the picture is letter-boxed on
// the output; the speed, freeze and recording keys show in the title, as F12's screenshot
// does; Esc reaches the program, which ends with its two lines.
TEST_F(WaylandWindow, HostKeysAndTheTitleAreAsOnX) {
    PngImage picture = final_picture();
    ASSERT_TRUE(sway->add_output("HEADLESS-2", {"resolution 1600x960", "scale 2"}));
    ASSERT_TRUE(sway->focus_output("HEADLESS-2"));
    auto program = sway->start(vortelan, {"--display=window", "--speed=100"});
    ASSERT_TRUE(wait_for_window("vortelan")) << program->errors();
    // Shown at scale 2, the window knows its output: fullscreen goes there.
    ASSERT_EQ(wait_for_exact("HEADLESS-2", 2, picture), 0) << "before the keys";
    auto fullscreen_is = [](bool full) {
        return [full](const SwayWindow& window) { return window.fullscreen == full; };
    };
    for (const std::vector<std::string>& key :
         {std::vector<std::string>{"-k", "F11"}, {"-M", "alt", "-k", "Return", "-m", "alt"}}) {
        SCOPED_TRACE(key[1]);
        ASSERT_TRUE(sway->type(key));
        std::optional<SwayWindow> full = wait_for_window("vortelan", fullscreen_is(true));
        ASSERT_TRUE(full) << "not fullscreen";
        EXPECT_EQ(full->content.width, 800);  // the output's logical size
        // The output is 1600x960: the picture 1280x960 between bars of 160.
        EXPECT_EQ(wait_for_exact("HEADLESS-2", 2, picture), 0) << "fullscreen";
        ASSERT_TRUE(sway->type(key));
        std::optional<SwayWindow> back = wait_for_window("vortelan", fullscreen_is(false));
        ASSERT_TRUE(back) << "still fullscreen";
        EXPECT_EQ(back->content.width, 640);
        EXPECT_EQ(wait_for_exact("HEADLESS-2", 2, picture), 0) << "back in the window";
    }
    struct Case {
        const char* key;
        const char* title;  // what the title starts with after the key
    };
    const Case cases[] = {
        {"F7", "vortelan (speed 64x)"},
        {"F8", "vortelan (speed 100x)"},
        {"F9", "vortelan (speed 100x, frozen at tick "},
        {"F9", "vortelan (speed 100x)"},
        {"F10", "vortelan (speed 100x, recording: F10 stops)"},
        {"F10", "vortelan (speed 100x)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string before = find_window(*sway, "vortelan").value_or(SwayWindow{}).title;
        ASSERT_TRUE(sway->type({"-k", c.key}));
        std::optional<SwayWindow> window = wait_for_window("vortelan", [&](const SwayWindow& w) {
            return w.title != before && w.title.rfind(c.title, 0) == 0;
        });
        EXPECT_TRUE(window) << "the title stays "
                            << find_window(*sway, "vortelan").value_or(SwayWindow{}).title;
    }
    // The recording is written; F12 writes the screenshot beside it.
    ASSERT_TRUE(sway->type({"-k", "F12"}));
    std::vector<std::string> saved;
    for (int attempt = 0; attempt < 200 && saved.size() < 2; ++attempt) {
        std::this_thread::sleep_for(50ms);
        saved.clear();
        for (const auto& entry : fs::directory_iterator(sway->files()))
            if (entry.path().filename().string().rfind("vortelan-", 0) == 0)
                saved.push_back(entry.path().extension().string());
    }
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<std::string>{".gif", ".png"}));
    // The final wait ends on any key, with status 0 (a signal would give 128 and more).
    ASSERT_TRUE(sway->type({"-k", "Escape"}));
    EXPECT_EQ(program->wait_for_end(10s), 0);
}

}  // namespace
