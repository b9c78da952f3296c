// The layer-shell host under a headless sway with two outputs, one at scale 1 and one at scale
// 2: the saver's picture on every output at whole output pixels, an output that comes while it
// runs, a key that ends it, an idle daemon that starts it; the wallpaper below a window and
// ended by a signal; and a clear reason where no compositor answers.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/run_binary.h"
#include "support/sway.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb black{0, 0, 0};

// The second output: at scale 2 its 1920x1440 pixels hold the picture 3 times over, where a
// picture drawn at its logical 960x720 and doubled by the compositor would be twice.
constexpr int first_width = 1400, first_height = 1000;
const std::vector<std::string> second_output{"resolution 1920x1440", "scale 2"};

// Where a 640x480 picture lies on an output of this size: the largest whole multiple, centred.
struct Placement {
    int scale, left, top;
};
Placement placement(int width, int height) {
    int scale = std::min(width / 640, height / 480);
    return {scale, (width - 640 * scale) / 2, (height - 480 * scale) / 2};
}

// Whether shot, an output's picture, shows picture (640x480) at the whole multiple that fits,
// every pixel its colour, black around it; the first pixel that differs goes to why.
bool shows(const PngImage& shot, const PngImage& picture, std::string* why = nullptr) {
    Placement at = placement(shot.width, shot.height);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            int px = x - at.left, py = y - at.top;
            bool inside = px >= 0 && py >= 0 && px < 640 * at.scale && py < 480 * at.scale;
            Rgb want = inside ? picture.rgb_at(px / at.scale, py / at.scale) : black;
            if (shot.rgb_at(x, y) == want) continue;
            if (why)
                *why = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") of " +
                       std::to_string(shot.width) + "x" + std::to_string(shot.height) + " differs";
            return false;
        }
    return true;
}

// Whether the program covers the output: the bars around the picture are black, where sway
// shows an output with nothing on it in grey.
bool covered(const PngImage& shot) {
    Placement at = placement(shot.width, shot.height);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            bool in_bar =
                x < at.left || x >= shot.width - at.left || y < at.top || y >= shot.height - at.top;
            if (in_bar && shot.rgb_at(x, y) != black) return false;
        }
    return at.left > 0 && at.top > 0;
}

// Whether the output's centre shows the test's magenta window.
bool magenta_centre(const PngImage& shot) {
    return shot.rgb_at(shot.width / 2, shot.height / 2) == Rgb{255, 0, 255};
}

class LayerShell : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
        for (const char* tool : {"/usr/bin/sway", "/usr/bin/grim", "/usr/bin/wtype"})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is missing: no layer-shell test "
                             << "(./install-deps.sh test installs it)";
        sway.emplace(first_width, first_height);
        ASSERT_TRUE(sway->ready()) << sway->why_not();
        vortelan = sway->copy_program_in(VORTELAN_BINARY).string();
    }

    // vortelan's final picture, as a headless run leaves it.
    static const PngImage& final_picture() {
        static const PngImage picture = [] {
            TempDir dir;
            std::string file = (dir / "final.png").string();
            run_binary(VORTELAN_BINARY, {"--display=none", "--clock=virtual", "--run-ticks=3000",
                                         "--snapshot=" + file});
            PngImage image;
            read_png(file, image);
            return image;
        }();
        return picture;
    }

    // Waits until every output shows the final picture, then holds the program still (SIGSTOP)
    // and looks again: the picture is held for only a second at the speed the tests use, so a
    // look that comes after it waits for the next round of the show.
    void expect_final_picture_everywhere(ChildProcess& program,
                                         const std::vector<std::string>& outputs) {
        std::string why;
        for (int round = 0; round < 3; ++round) {
            PngImage shot;
            ASSERT_TRUE(sway->wait_for_picture(
                outputs[0], [](const PngImage& s) { return shows(s, final_picture()); }, shot, 60s))
                << "the final picture never showed on " << outputs[0] << ": " << program.errors();
            program.send(SIGSTOP);
            bool all = true;
            for (const std::string& output : outputs) {
                std::string output_why;
                bool taken = sway->picture(output, shot);
                if (!taken || !shows(shot, final_picture(), &output_why)) {
                    all = false;
                    why += output + ": " + (taken ? output_why : "grim took no picture") + "; ";
                }
            }
            if (all && std::getenv("WAYLAND_OVERLAY_PICTURE"))
                save_layout_picture(std::getenv("WAYLAND_OVERLAY_PICTURE"));
            program.send(SIGCONT);
            if (all) return;
            if (sway->picture(outputs[0], shot) && shows(shot, final_picture())) break;
        }
        ADD_FAILURE() << "the outputs do not all show the final picture: " << why;
    }

    // A floating terminal in the middle of the focused output, magenta, a colour unlike any of
    // vortelan's.
    std::unique_ptr<ChildProcess> open_magenta_window() {
        return sway->start("/usr/bin/foot", {"--override=colors.background=ff00ff",
                                             "--window-size-pixels=400x300", "sleep", "600"});
    }

    // With WAYLAND_OVERLAY_PICTURE=FILE.png, the README's picture: the whole layout, the
    // outputs side by side, as grim takes it at scale 1.
    void save_layout_picture(const fs::path& file) {
        fs::path layout = sway->files() / "layout.png";
        ASSERT_EQ(sway->run("/usr/bin/grim", {"-s", "1", layout.string()}).status, 0);
        fs::copy_file(layout, file, fs::copy_options::overwrite_existing);
    }

    std::optional<HeadlessSway> sway;
    std::string vortelan;
};

// The saver covers the output it started on, over a window, and one added while it runs, each
// at its own scale, with vortelan's final picture pixel for pixel; a key ends it with status 0
// and its end's files written.
TEST_F(LayerShell, TheOverlayCoversEveryOutputAndAKeyEndsIt) {
    if (!fs::exists("/usr/bin/foot")) GTEST_SKIP() << "foot is missing";
    auto window = open_magenta_window();
    PngImage shot;
    ASSERT_TRUE(sway->wait_for_picture("HEADLESS-1", magenta_centre, shot)) << window->errors();
    auto program = sway->start(vortelan, {"--display=overlay", "--speed=10", "--snapshot=end.png"});
    ASSERT_TRUE(sway->wait_for_picture("HEADLESS-1", covered, shot)) << program->errors();
    ASSERT_TRUE(sway->add_output("HEADLESS-2", second_output));
    expect_final_picture_everywhere(*program, {"HEADLESS-1", "HEADLESS-2"});

    ASSERT_TRUE(sway->type({"q"}));
    EXPECT_EQ(program->wait_for_end(10s), 0) << program->errors();
    EXPECT_EQ(program->errors(), "");
    EXPECT_TRUE(fs::exists(sway->files() / "end.png"));
}

// The headless seat has no pointer: a virtual one, made by a client of the tests, moves or
// clicks over the saver, which ends with status 0 on either.
TEST_F(LayerShell, PointerMotionOrAButtonEndsTheOverlay) {
    std::string pointer = sway->copy_in(VIRTUAL_POINTER_BINARY, true).string();
    for (const char* input : {"motion", "button"}) {
        SCOPED_TRACE(input);
        auto program = sway->start(vortelan, {"--display=overlay", "--speed=10"});
        PngImage shot;
        ASSERT_TRUE(sway->wait_for_picture("HEADLESS-1", covered, shot)) << program->errors();
        auto device = sway->start(pointer, {input});
        EXPECT_EQ(program->wait_for_end(10s), 0) << program->errors() << device->errors();
    }
}

// Started by swayidle after a second without input, the saver shows; a key ends it with
// status 0.
TEST_F(LayerShell, SwayidleStartsTheOverlayAndAKeyEndsIt) {
    if (!fs::exists("/usr/bin/swayidle")) GTEST_SKIP() << "swayidle is missing";
    fs::path status = sway->files() / "status";
    std::string saver = vortelan + " --display=overlay --speed=10; echo $? > " + status.string();
    auto daemon = sway->start("/usr/bin/swayidle", {"-w", "timeout", "1", saver});
    PngImage shot;
    ASSERT_TRUE(sway->wait_for_picture("HEADLESS-1", covered, shot)) << daemon->errors();
    ASSERT_TRUE(sway->type({"q"}));
    for (int attempt = 0; attempt < 200 && read_whole_file(status).empty(); ++attempt)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(read_whole_file(status), "0\n") << daemon->errors();
}

// A window opened over the wallpaper shows above it, and the wallpaper goes on below; SIGTERM
// ends it cleanly, its end's files written.
TEST_F(LayerShell, TheBackgroundStaysBelowWindowsAndSigtermEndsIt) {
    if (!fs::exists("/usr/bin/foot")) GTEST_SKIP() << "foot is missing";
    auto program =
        sway->start(vortelan, {"--display=background", "--speed=10", "--snapshot=end.png"});
    PngImage shot;
    ASSERT_TRUE(sway->wait_for_picture("HEADLESS-1", covered, shot)) << program->errors();
    auto window = open_magenta_window();
    ASSERT_TRUE(sway->wait_for_picture("HEADLESS-1", magenta_centre, shot)) << window->errors();
    // The picture goes on changing around the window, which stays whole above it.
    PngImage later;
    auto changed_around = [&shot](const PngImage& s) {
        return magenta_centre(s) && s.pixels != shot.pixels;
    };
    EXPECT_TRUE(sway->wait_for_picture("HEADLESS-1", changed_around, later));

    program->send(SIGTERM);
    EXPECT_TRUE(program->wait_for_end(10s).has_value()) << "SIGTERM did not end it";
    EXPECT_EQ(program->end_signal(), SIGTERM) << program->errors();
    EXPECT_TRUE(fs::exists(sway->files() / "end.png"));
}

// A compositor that goes away under the saver ends it as a lost X server ends a window: status
// 1, the reason on standard error, its end's files written.
TEST_F(LayerShell, ACompositorThatEndsEndsTheOverlayWithItsFiles) {
    auto program = sway->start(vortelan, {"--display=overlay", "--speed=10", "--snapshot=end.png"});
    PngImage shot;
    ASSERT_TRUE(sway->wait_for_picture("HEADLESS-1", covered, shot)) << program->errors();
    sway->end();
    EXPECT_EQ(program->wait_for_end(10s), 1);
    EXPECT_NE(program->errors().find("vortelan: the connection to the display was lost\n"),
              std::string::npos)
        << program->errors();
    EXPECT_TRUE(fs::exists(sway->files() / "end.png"));
}

// With no compositor to reach, either form says why and ends with status 1.
TEST(LayerShellUnreachable, SaysWhyNoCompositorAnswers) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    TempDir runtime;
    struct Case {
        std::vector<std::string> environment;
        std::string reason;
    };
    const Case cases[] = {
        {{"-u", "XDG_RUNTIME_DIR", "-u", "WAYLAND_DISPLAY"},
         "no Wayland compositor to reach: XDG_RUNTIME_DIR is not set"},
        {{"XDG_RUNTIME_DIR=" + runtime.path().string(), "WAYLAND_DISPLAY=wayland-9"},
         "no Wayland compositor answers at " + (runtime / "wayland-9").string() +
             " (No such file or directory)"},
    };
    for (const char* display : {"--display=overlay", "--display=background"})
        for (const Case& c : cases) {
            std::vector<std::string> args = c.environment;
            args.insert(args.end(), {VORTELAN_BINARY, display});
            RunResult result = run_binary("/usr/bin/env", args);
            EXPECT_EQ(result.status, 1) << display;
            EXPECT_EQ(result.err, "vortelan: cannot cover the outputs: " + c.reason + "\n")
                << display;
        }
}

// A compositor of the tests' own (layer_compositor, bare_compositor) in a runtime folder of this
// test, and the environment a client of it needs.
class TestCompositor {
public:
    explicit TestCompositor(const std::string& binary) {
        fs::permissions(runtime.path(), fs::perms::owner_all);
        process.emplace(binary, std::vector<std::string>{"wayland-test"}, fs::path{},
                        Environment{{"XDG_RUNTIME_DIR", runtime.path().string()}});
        for (int attempt = 0; attempt < 500 && !listening(); ++attempt)
            std::this_thread::sleep_for(10ms);
    }
    bool listening() const { return fs::exists(runtime / "wayland-test"); }
    Environment client_environment() const {
        return {{"XDG_RUNTIME_DIR", runtime.path().string()}, {"WAYLAND_DISPLAY", "wayland-test"}};
    }
    // Waits until what the compositor said satisfies said.
    template <class Said>
    bool wait_until(Said said) const {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (said(process->output())) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    TempDir runtime;
    std::optional<ChildProcess> process;
};

// An output unplugged while the saver runs (which sway 1.7's headless outputs cannot be) loses
// its surface: the compositor closes it and removes the output, the program destroys the
// surface and releases the output, and goes on drawing on the other without a word.
TEST(LayerShellUnplug, AnOutputThatGoesLosesItsSurfaceAndTheOtherGoesOn) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    TestCompositor compositor(LAYER_COMPOSITOR_BINARY);
    ASSERT_TRUE(compositor.listening()) << compositor.process->errors();
    ChildProcess program(VORTELAN_BINARY, {"--display=overlay", "--speed=10"}, {},
                         compositor.client_environment());
    ASSERT_TRUE(compositor.wait_until([](const std::string& said) {
        return said.find("buffer on OUT-1") != std::string::npos &&
               said.find("buffer on OUT-2") != std::string::npos;
    })) << program.errors();
    compositor.process->send(SIGUSR1);
    auto after_unplug = [](const std::string& said) {
        size_t unplugged = said.find("unplugged OUT-2");
        return unplugged == std::string::npos ? std::string() : said.substr(unplugged);
    };
    // A picture the program sent before it heard of the close may still come after it.
    EXPECT_TRUE(compositor.wait_until([&](const std::string& said) {
        std::string after = after_unplug(said);
        return after.find("layer surface gone from OUT-2") != std::string::npos &&
               after.find("output OUT-2 released") != std::string::npos &&
               after.find("buffer on OUT-1") != std::string::npos;
    })) << compositor.process->output();
    EXPECT_FALSE(program.wait_for_end(0ms).has_value()) << program.errors();
    EXPECT_EQ(program.errors(), "");
}

// A compositor without the layer shell (GNOME's): either form says so and names the
// fullscreen window instead.
TEST(LayerShellMissing, SaysSoAndNamesTheFullscreenForm) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    TestCompositor compositor(BARE_COMPOSITOR_BINARY);
    ASSERT_TRUE(compositor.listening()) << compositor.process->errors();
    for (const char* display : {"--display=overlay", "--display=background"}) {
        std::vector<std::string> args;
        for (const auto& [name, value] : compositor.client_environment())
            args.push_back(name + "=" + value);
        args.insert(args.end(), {VORTELAN_BINARY, display});
        RunResult result = run_binary("/usr/bin/env", args);
        EXPECT_EQ(result.status, 1) << display;
        EXPECT_EQ(result.err,
                  "vortelan: cannot cover the outputs: the compositor has no layer shell "
                  "(zwlr_layer_shell_v1), as GNOME has none: --display=fullscreen shows the "
                  "picture in a fullscreen window there\n")
            << display;
    }
}

}  // namespace
