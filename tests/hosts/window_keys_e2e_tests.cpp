// The window's own keys on vortelan's window under Xvfb: F9 freezes, F7 and F8 show the speed in
// the title, F12 writes screenshots, F10 starts and stops a recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/gif_reader.h"
#include "support/png_reader.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// vortelan in a 640x480 window on a display of the same size, so the picture is 1:1 at (0, 0).
class WindowKeysOnScreen : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
        if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start: no window test";
    }
    std::unique_ptr<Background> start(
        const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        auto program = std::make_unique<Background>(display.name(), VORTELAN_BINARY,
                                                    std::vector<std::string>{"--display=window"},
                                                    dir, environment);
        shot = wait_for_grid(display.name(), dir);
        return program;
    }
    bool keys(const std::string& names, const std::string& title = "^vortelan") {
        return run_xdotool(display.name(), title, "windowfocus --sync key --delay 100 " + names);
    }
    // Whether the window's title becomes exactly title, where FROZEN stands for what a frozen
    // machine's title says, at whatever tick it froze.
    bool has_title(const std::string& title) {
        std::string pattern = std::regex_replace(title, std::regex(R"([().])"), R"(\$&)");
        pattern = std::regex_replace(pattern, std::regex("FROZEN"), frozen_pattern);
        return run_xdotool(display.name(), "^" + pattern + "$", "> /dev/null");
    }
    static constexpr const char* frozen_pattern =
        "frozen at tick [0-9]+: F9 resumes, Right/Left step";
    // Keys that end the program: its window may go before they are released, and the server
    // would keep them held for the next program on it.
    void final_keys(const std::string& names) {
        keys(names + " 2> /dev/null");
        std::system(("DISPLAY=" + display.name() + " xdotool keyup " + names).c_str());
    }
    VirtualDisplay display{640, 480};
    TempDir dir;
    Screenshot shot;
};

// Frozen, the picture and the program stand still and its keys are dropped; F9 again lets it
// go on, and only the Esc pressed after that ends it.
TEST_F(WindowKeysOnScreen, FreezeHoldsThePictureAndDropsTheProgramsKeys) {
    auto program = start();
    ASSERT_TRUE(find_cell_zero(shot));
    ASSERT_TRUE(keys("F9"));
    ASSERT_TRUE(has_title("vortelan (FROZEN)"));
    Screenshot frozen = take_screenshot(display.name(), dir);
    ASSERT_TRUE(keys("Escape space"));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(take_screenshot(display.name(), dir).pixels, frozen.pixels) << "the picture moved";
    EXPECT_EQ(program->wait_for_end(0ms), std::nullopt) << "a key reached the frozen program";

    ASSERT_TRUE(keys("F9"));
    ASSERT_TRUE(has_title("vortelan"));
    EXPECT_EQ(program->wait_for_end(1500ms), std::nullopt)
        << "a key pressed while frozen came late";
    final_keys("Escape");
    EXPECT_EQ(program->wait_for_end(10s), 0);
}

// The speed keys step through speeds that pass 1x both ways, from the fastest back to 1x
// too, and F6 gives the PC's own speed back at once.
TEST_F(WindowKeysOnScreen, SpeedKeysShowTheSpeedInTheTitle) {
    auto program = start();
    ASSERT_TRUE(keys("F8"));
    EXPECT_TRUE(has_title("vortelan (speed 2x)"));
    ASSERT_TRUE(keys("F7 F7 F9"));
    EXPECT_TRUE(has_title("vortelan (speed 0.5x, FROZEN)"));
    ASSERT_TRUE(keys("F9 F6"));
    EXPECT_TRUE(has_title("vortelan"));
    ASSERT_TRUE(keys("F8 F8 F8 F8 F8 F8 F8 F8"));
    EXPECT_TRUE(has_title("vortelan (speed 100x)"));
    ASSERT_TRUE(keys("F7 F7 F7 F7 F7 F7 F7"));
    EXPECT_TRUE(has_title("vortelan"));
    ASSERT_TRUE(keys("F7 F7 F7 F7 F7"));
    EXPECT_TRUE(has_title("vortelan (speed 0.1x)"));
    ASSERT_TRUE(keys("F6"));
    EXPECT_TRUE(has_title("vortelan"));
    EXPECT_EQ(program->wait_for_end(0ms), std::nullopt);
}

// F12 writes the picture the window shows at 640x480 as indexed PNG, into the pictures folder or
// the start folder, a new name each time; the path goes to standard error.
TEST_F(WindowKeysOnScreen, ScreenshotsGoToThePicturesFolderAsThePictureShown) {
    fs::create_directories(dir / "home/.config");
    fs::create_directories(dir / "pics");
    fs::create_directories(dir / "home/Shots");
    {
        std::ofstream dirs(dir / "home/.config/user-dirs.dirs");
        dirs << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Shots\"\n";
    }
    std::string home = (dir / "home").string();
    struct Case {
        std::vector<std::pair<std::string, std::string>> environment;
        fs::path folder;
    };
    std::string nowhere = (dir / "nowhere").string();
    const Case cases[] = {
        {{{"XDG_PICTURES_DIR", (dir / "pics").string()}, {"HOME", home}}, dir / "pics"},
        {{{"XDG_PICTURES_DIR", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", home}}, dir / "home/Shots"},
        {{{"XDG_PICTURES_DIR", nowhere}, {"XDG_CONFIG_HOME", nowhere}, {"HOME", nowhere}},
         dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        auto program = start(c.environment);
        ASSERT_TRUE(find_cell_zero(shot));
        ASSERT_TRUE(keys("F9 F12 F12"));
        Screenshot shown = take_screenshot(display.name(), dir);
        final_keys("F9 Escape");
        EXPECT_EQ(program->wait_for_end(10s), 0) << program->errors();

        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(c.folder))
            if (entry.path().extension() == ".png") written.push_back(entry.path());
        std::sort(written.begin(), written.end());
        ASSERT_EQ(written.size(), 2u);
        std::string first = written[0].filename().string();
        EXPECT_TRUE(std::regex_match(first, std::regex(R"(vortelan-\d{8}-\d{6}(-2)?\.png)")))
            << first;
        std::string errors = program->errors();
        for (const fs::path& path : written)
            EXPECT_NE(errors.find("vortelan: screenshot " + path.string() + "\n"),
                      std::string::npos)
                << errors;

        PngImage image;
        ASSERT_TRUE(read_png(written[0], image));
        ASSERT_EQ(image.colour_type, PNG_COLOR_TYPE_PALETTE);
        ASSERT_EQ(image.width, 640);
        ASSERT_EQ(image.height, 480);
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 5) {
                auto rgb = image.rgb_at(x, y);
                ASSERT_EQ((Rgb{rgb[0], rgb[1], rgb[2]}), shown.at(x, y)) << x << "," << y;
            }
        for (const fs::path& path : written) fs::remove(path);
    }
}

// F12 names the file it wrote in the title, and the notice goes after a few seconds, while the
// machine is frozen too (the host then only waits for keys).
TEST_F(WindowKeysOnScreen, TheTitleNamesAScreenshotForAFewSeconds) {
    auto program = start({{"XDG_PICTURES_DIR", dir.path().string()}});
    ASSERT_TRUE(keys("F9 F12"));
    auto shown = std::chrono::steady_clock::now();
    EXPECT_TRUE(run_xdotool(display.name(),
                            R"(^vortelan \()" + std::string(frozen_pattern) +
                                R"(, screenshot vortelan-[0-9]{8}-)"
                                R"([0-9]{6}\.png\)$)",
                            "> /dev/null"));
    EXPECT_TRUE(has_title("vortelan (FROZEN)"));
    EXPECT_GE(std::chrono::steady_clock::now() - shown, 2s)
        << "the notice went before it could be read";
    final_keys("F9 Escape");
    EXPECT_EQ(program->wait_for_end(10s), 0) << program->errors();
}

// F10 records from the moment it is pressed until it is pressed again, or until the program
// ends, into the pictures folder under a screenshot's name; the title says so meanwhile, and
// standard error names the file when it starts and when it is complete.
TEST_F(WindowKeysOnScreen, F10RecordsUntilPressedAgainOrTheEnd) {
    for (bool stopped_by_key : {true, false}) {
        SCOPED_TRACE(stopped_by_key ? "F10 stops" : "the end stops");
        fs::path folder = dir / (stopped_by_key ? "by-key" : "by-end");
        fs::create_directories(folder);
        auto program = start({{"XDG_PICTURES_DIR", folder.string()}});
        ASSERT_TRUE(keys("F10"));
        EXPECT_TRUE(has_title("vortelan (recording: F10 stops)"));
        std::this_thread::sleep_for(1500ms);
        if (stopped_by_key) {
            ASSERT_TRUE(keys("F10"));
            EXPECT_TRUE(has_title("vortelan"));
        }
        final_keys("Escape");
        EXPECT_EQ(program->wait_for_end(10s), 0) << program->errors();

        std::vector<std::string> written = folder_entries(folder);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_TRUE(std::regex_match(written[0], std::regex(R"(vortelan-\d{8}-\d{6}\.gif)")))
            << written[0];
        fs::path path = folder / written[0];
        std::string errors = program->errors();
        EXPECT_NE(errors.find("vortelan: recording " + path.string() + "\n"), std::string::npos)
            << errors;
        EXPECT_NE(errors.find("vortelan: recorded " + path.string() + "\n"), std::string::npos)
            << errors;
        Gif gif = read_gif(path);
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->SWidth, 640);
        EXPECT_EQ(gif->SHeight, 480);
        // About the second and a half after the press, at one frame a tick.
        EXPECT_GT(total_delay(gif.get()), 100);
        EXPECT_LT(total_delay(gif.get()), 1000);
    }
}

// tavik's 320x200 effects and its 640x400 settings screen fill the 640x480 window stretched to
// 4:3; F12 writes that picture, every pixel as the window shows it.
TEST_F(WindowKeysOnScreen, ScreenshotsOfTheOtherModesAreStretchedAsTheWindowShowsThem) {
    if (std::string(TAVIK_BINARY).empty()) GTEST_SKIP() << "tavik is not built";
    fs::copy_file(PROJECT_DATA_DIR "/english.txt", dir / "english.txt");
    fs::copy_file(PROJECT_DATA_DIR "/tavik.cfg", dir / "tavik.cfg");
    for (std::string mode_keys : {"space", "m"}) {
        SCOPED_TRACE(mode_keys);
        fs::path folder = dir / ("shots-" + mode_keys);
        fs::create_directories(folder);
        Background program(display.name(), TAVIK_BINARY,
                           {"--display=window", "--settings=" + dir.path().string(), "english.txt"},
                           dir, {{"XDG_PICTURES_DIR", folder.string()}});
        ASSERT_TRUE(keys(mode_keys, "^tavik"));
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(keys("F9 F12", "^tavik"));
        for (int wait = 0; wait < 50 && program.errors().find("screenshot") == std::string::npos;
             ++wait)
            std::this_thread::sleep_for(100ms);
        Screenshot shown = take_screenshot(display.name(), dir);
        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(folder)) written.push_back(entry.path());
        ASSERT_EQ(written.size(), 1u) << program.errors();
        PngImage image;
        ASSERT_TRUE(read_png(written[0], image));
        ASSERT_EQ(image.colour_type, PNG_COLOR_TYPE_PALETTE);
        ASSERT_EQ(image.width, 640);
        ASSERT_EQ(image.height, 480);
        int wrong = 0, lit = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                auto rgb = image.rgb_at(x, y);
                wrong += Rgb{rgb[0], rgb[1], rgb[2]} != shown.at(x, y);
                lit += rgb != decltype(rgb){};
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(lit, 1000) << "the picture is black: nothing to compare";
    }
}

}  // namespace
