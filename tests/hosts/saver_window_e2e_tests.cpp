// The saver's rules in the window host under a virtual X server: any key, button or pointer
// motion ends a window or fullscreen saver with status 0, nothing ends it by itself, the pointer
// is hidden over it; xsecurelock runs it in its own window; and on Wayland a key ends it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/pointer_image.h"
#include "support/program_copy.h"
#include "support/sway.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr Rgb blue{0, 0, 170}, dark_grey{85, 85, 85};
constexpr int display_width = 1200, display_height = 600;

class SaverWindow : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
        if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start: no saver window test";
    }
    bool xdotool(const std::string& commands) {
        return std::system(("DISPLAY=" + display.name() + " xdotool " + commands).c_str()) == 0;
    }
    // vortelan with the options given, once the pointer rests in the middle of the display,
    // where the window opens beneath it; it has shown its grid when this returns.
    std::unique_ptr<Background> start(const std::vector<std::string>& options) {
        EXPECT_TRUE(xdotool("mousemove 600 300"));
        auto program = std::make_unique<Background>(display.name(), VORTELAN_BINARY, options, dir);
        EXPECT_TRUE(find_cell_zero(wait_for_grid(display.name(), dir)))
            << "the grid never showed: " << program->errors();
        return program;
    }
    VirtualDisplay display{display_width, display_height};
    TempDir dir;
};

// Each input ends the run at once with status 0, and never reaches the program, whose own end
// on a key prints the two lines of its quit path.
TEST_F(SaverWindow, AnyKeyButtonOrPointerMotionEndsItWithStatusZero) {
    struct Case {
        const char* display;
        const char* input;
    };
    const Case cases[] = {
        {"--display=window", "key a"},
        {"--display=window", "click 1"},
        {"--display=window", "mousemove 610 305"},
        {"--display=fullscreen", "key Escape"},
        {"--display=fullscreen", "click 3"},
        {"--display=fullscreen", "mousemove 20 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display) + " " + c.input);
        auto program = start({c.display, "--saver"});
        ASSERT_EQ(program->wait_for_end(0ms), std::nullopt) << program->errors();
        ASSERT_TRUE(xdotool(c.input));
        EXPECT_EQ(program->wait_for_end(5s), 0) << program->errors();
        EXPECT_EQ(program->output(), "");
    }
}

// A window that opens beneath a pointer at rest is told where the pointer is; that is no
// motion, and the saver runs on, watched for a second and a half, with the pointer hidden. A
// window without the saver's rules shows the pointer, as the check can see.
TEST_F(SaverWindow, NothingEndsItByItselfAndThePointerIsHidden) {
    auto program = start({"--display=window", "--saver"});
    EXPECT_EQ(wait_for_pointer(display.name(), false, 5s), false);
    EXPECT_EQ(program->wait_for_end(1500ms), std::nullopt) << "the saver ended by itself";
    program.reset();
    auto plain = start({"--display=window"});
    EXPECT_EQ(wait_for_pointer(display.name(), true, 5s), true);
}

// xsecurelock locks the display, runs the saver it is given with XSCREENSAVER_WINDOW naming the
// window the saver draws in, takes every key itself, and once the user has authenticated ends
// the saver with SIGTERM. It runs its saver and its authentication as programs of their own;
// here the authentication always agrees. It refuses nothing as root, but runs as nobody as the
// other daemons here do, in folders that nobody owns.
TEST_F(SaverWindow, XsecurelockRunsItAndEndsItWhenUnlocked) {
    if (std::system("command -v xsecurelock > /dev/null") != 0)
        GTEST_SKIP() << "xsecurelock is not installed";
    constexpr uid_t nobody = 65534;
    fs::path files = dir / "files";
    fs::create_directory(files);
    copy_program(VORTELAN_BINARY, files);
    fs::path snapshot = files / "end.png";
    std::ofstream(files / "saver_vortelan") << "#!/bin/sh\nexec " << (files / "vortelan").string()
                                            << " --saver --snapshot=" << snapshot.string() << "\n";
    std::ofstream(files / "auth_agrees") << "#!/bin/sh\nexit 0\n";
    for (const char* name : {"saver_vortelan", "auth_agrees", "vortelan"})
        chmod((files / name).c_str(), 0755);
    std::vector<std::string> args;
    std::string binary = "xsecurelock";
    if (geteuid() == 0) {
        chmod(dir.path().c_str(), 0755);
        ASSERT_EQ(chown(files.c_str(), nobody, nobody), 0);
        args = {"--reuid=" + std::to_string(nobody), "--regid=" + std::to_string(nobody),
                "--clear-groups", "xsecurelock"};
        binary = "/usr/bin/setpriv";
    }
    Background locker(display.name(), binary, args, dir,
                      {{"HOME", files.string()},
                       {"XSECURELOCK_SAVER", (files / "saver_vortelan").string()},
                       {"XSECURELOCK_AUTH", (files / "auth_agrees").string()}});

    // The locker's window covers the display: the picture is 800x600 at x = 200.
    Screenshot shot;
    for (int attempt = 0; attempt < 100; ++attempt) {
        shot = take_screenshot(display.name(), dir);
        if (shot.at(200 + 10, 10) == blue) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(shot.at(200 + 10, 10), blue) << "the saver's grid never showed: " << locker.errors();
    EXPECT_EQ(shot.at(200 + 40 * 5 / 4, 2 * 5 / 4), dark_grey);
    EXPECT_EQ(locker.wait_for_end(0ms), std::nullopt) << locker.errors();

    ASSERT_TRUE(xdotool("key a"));
    EXPECT_EQ(locker.wait_for_end(10s), 0) << "xsecurelock did not unlock: " << locker.errors();
    // The saver ended cleanly on the locker's SIGTERM: its end snapshot is there.
    bool ended = false;
    for (int attempt = 0; attempt < 100 && !ended; ++attempt) {
        ended = fs::exists(snapshot);
        if (!ended) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(ended) << "the saver did not end cleanly: " << locker.errors();
}

// On a headless sway, whose seat has a keyboard but no pointer: the window and the fullscreen
// saver end on a key with status 0. The key is typed again until the window has the focus.
TEST(SaverOnWayland, AKeyEndsTheWindowAndTheFullscreenSaver) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    if (!fs::exists("/usr/bin/sway")) GTEST_SKIP() << "sway is not installed";
    for (const char* display : {"--display=window", "--display=fullscreen"}) {
        SCOPED_TRACE(display);
        HeadlessSway sway;
        if (!sway.ready()) GTEST_SKIP() << "headless sway did not start: " << sway.why_not();
        fs::path vortelan = sway.copy_program_in(VORTELAN_BINARY);
        auto program = sway.start(vortelan.string(), {display, "--saver"});
        bool mapped = false;
        for (int attempt = 0; attempt < 300 && !mapped; ++attempt) {
            std::optional<std::string> tree = sway.swaymsg({"-t", "get_tree"});
            mapped = tree && tree->find("\"app_id\": \"vortelan\"") != std::string::npos;
            if (!mapped) std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(mapped) << "no window: " << program->errors();
        ASSERT_EQ(program->wait_for_end(0ms), std::nullopt) << program->errors();
        std::optional<int> status;
        for (int attempt = 0; attempt < 20 && !status; ++attempt) {
            ASSERT_TRUE(sway.type({"x"}));
            status = program->wait_for_end(500ms);
        }
        EXPECT_EQ(status, 0) << program->errors();
        EXPECT_EQ(program->output(), "");
    }
}

}  // namespace
