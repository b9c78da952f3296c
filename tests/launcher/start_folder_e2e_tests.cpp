// F12 in tavik's window writes into the folder tavik was started in, even when its settings
// live in another folder (./run.sh keeps them in ~/.config/tavik with --settings).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Looks at the folder's direct entries only, so a PNG in the config subfolder is not counted for
// the start folder around it.
std::vector<std::string> pngs_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
    return names;
}

TEST(StartFolder, ScreenshotsStayInTheStartFolderWhenTheSettingsAreElsewhere) {
    if (std::string(TAVIK_BINARY).empty()) GTEST_SKIP() << "tavik is not built";
    VirtualDisplay display{640, 480};
    if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start: no window test";
    TempDir start;
    fs::path settings = start / "config";
    fs::create_directories(settings);
    fs::copy_file(fs::path(PROJECT_DATA_DIR) / "tavik.cfg", settings / "tavik.cfg");
    // This folder is never created here. HOME and XDG_CONFIG_HOME point to it to keep the run away
    // from the user's own folders.
    std::string nowhere = (start / "nowhere").string();
    Background program(display.name(), TAVIK_BINARY,
                       {"--display=window", "--settings=" + settings.string(), "--",
                        PROJECT_DATA_DIR "/english.txt"},
                       start,
                       {{"XDG_PICTURES_DIR", ""}, {"XDG_CONFIG_HOME", nowhere}, {"HOME", nowhere}});
    // The key goes out only after --sync has seen the window take focus. If this fails, waiting
    // for a file is pointless, hence the ASSERT.
    ASSERT_TRUE(run_xdotool(display.name(), "^tavik", "windowfocus --sync key F12"));
    // Polls up to 50 times, 100 ms apart, so about 5 seconds at most, and stops at the first PNG.
    for (int attempt = 0; attempt < 50 && pngs_in(start.path()).empty(); ++attempt)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(pngs_in(start.path()).size(), 1u) << program.errors();
    // A name resolved against the settings folder would put the picture here.
    EXPECT_TRUE(pngs_in(settings).empty());
}

}  // namespace
