// Screen-saver mode under Xvfb: drawing into an existing window with the 4:3 picture kept, ending
// on any key, button or pointer motion, and a run under xscreensaver itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/font.h"
#include "support/png_reader.h"
#include "support/pointer_image.h"
#include "support/program_copy.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr Rgb black{0, 0, 0}, blue{0, 0, 170}, dark_grey{85, 85, 85};

// On a 1200x600 display the 4:3 picture is 800x600 at x = 200, 1.25 of vortelan's pixels.
constexpr int display_width = 1200, display_height = 600, picture_left = 200;

Rgb picture_pixel(const Screenshot& shot, int x, int y) {
    return shot.at(picture_left + x * 5 / 4, y * 5 / 4);
}

// The bars beside the picture are black and vortelan's first cells are where the scaled
// picture puts them.
void expect_scaled_grid(const Screenshot& shot) {
    ASSERT_EQ(shot.width, display_width);
    EXPECT_EQ(picture_pixel(shot, 8, 8), blue);
    EXPECT_EQ(picture_pixel(shot, 24, 8), blue);
    EXPECT_EQ(picture_pixel(shot, 40, 2), dark_grey);
    for (int y = 0; y < display_height; y += 50) {
        EXPECT_EQ(shot.at(picture_left - 1, y), black) << "left bar at y " << y;
        EXPECT_EQ(shot.at(display_width - picture_left, y), black) << "right bar at y " << y;
    }
}

// tavik's effects: colours inside the picture, nothing in the bars.
bool effect_shown(const Screenshot& shot) {
    std::set<int> colours;
    for (int y = 0; y < display_height; y += 4) {
        for (int x = 0; x < display_width; x += 4) {
            Rgb c = shot.at(x, y);
            bool in_picture = x >= picture_left && x < display_width - picture_left;
            if (!in_picture && c != black) return false;
            if (in_picture && c != black) colours.insert(c.red << 16 | c.green << 8 | c.blue);
        }
    }
    return colours.size() >= 2;
}

bool grid_shown(const Screenshot& shot) {
    return shot.width == display_width && picture_pixel(shot, 8, 8) == blue;
}

class SaverOnScreen : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty() || std::string(TAVIK_BINARY).empty())
            GTEST_SKIP() << "the programs are not built";
        if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start: no screen-saver test";
    }
    bool xdotool(const std::string& commands) {
        return std::system(("DISPLAY=" + display.name() + " xdotool " + commands).c_str()) == 0;
    }
    VirtualDisplay display{display_width, display_height};
    TempDir dir;
};

// Drawn in the root window, a key, a mouse button or pointer motion ends the program at once
// with status 0; it never reaches the program, whose own end would print the two lines of its
// quit path. The pointer is hidden while it runs, and the root window has it back after.
TEST_F(SaverOnScreen, RootWindowShowsThePictureAndAnyInputEndsIt) {
    for (std::string input : {"key a", "click 1", "mousemove 10 10"}) {
        SCOPED_TRACE(input);
        Background program(display.name(), VORTELAN_BINARY, {"-root"}, dir);
        Screenshot shot;
        for (int attempt = 0; attempt < 50; ++attempt) {
            shot = take_screenshot(display.name(), dir);
            if (grid_shown(shot)) break;
            std::this_thread::sleep_for(200ms);
        }
        expect_scaled_grid(shot);
        EXPECT_EQ(wait_for_pointer(display.name(), false, 5s), false);
        ASSERT_TRUE(xdotool(input));
        EXPECT_EQ(program.wait_for_end(3s), 0) << program.errors();
        EXPECT_EQ(program.output(), "");
        EXPECT_EQ(wait_for_pointer(display.name(), true, 5s), true);
    }
}

// A window named by id, whose owner closes it: the program ends in order, writing its end
// snapshot, rather than through Xlib's exit on the first failed drawing.
TEST_F(SaverOnScreen, AWindowThatGoesAwayEndsTheProgramInOrder) {
    TempDir owner_dir;
    Background owner(display.name(), VORTELAN_BINARY, {"--display=window"}, owner_dir);
    std::string id_file = (dir / "id").string();
    ASSERT_TRUE(run_xdotool(display.name(), "^vortelan$", "> " + id_file));
    std::string id = read_whole_file(id_file);
    id.erase(id.find_first_not_of("0123456789"));
    ASSERT_FALSE(id.empty());
    std::string snapshot = (dir / "end.png").string();
    Background program(display.name(), VORTELAN_BINARY,
                       {"-window-id", id, "--snapshot=" + snapshot}, dir);
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(program.wait_for_end(0ms), std::nullopt) << program.errors();
    ASSERT_TRUE(xdotool("search --name '^vortelan$' windowkill"));
    EXPECT_EQ(program.wait_for_end(5s), 0) << program.errors();
    EXPECT_TRUE(fs::exists(snapshot));
}

// As a screen saver vortelan never stops at its final wait: on the real clock the procession
// blacks out the cell of 997 and, after the final picture's hold, the grid comes back.
TEST_F(SaverOnScreen, VortelanStartsAgainAfterItsFinalPicture) {
    Background program(display.name(), VORTELAN_BINARY, {"-root", "--speed=25"}, dir);
    std::vector<Rgb> seen;  // the pixel's colours, each change once
    for (int attempt = 0; attempt < 300 && seen.size() < 3; ++attempt) {
        std::this_thread::sleep_for(50ms);
        // A screenshot the loaded server could not give is no colour of the cell.
        Screenshot shot = take_screenshot(display.name(), dir);
        if (shot.width != display_width) continue;
        Rgb now = picture_pixel(shot, 11 * 16 + 8, 29 * 16 + 2);
        if (seen.empty() ? now == dark_grey : now != seen.back()) seen.push_back(now);
    }
    EXPECT_EQ(seen, (std::vector<Rgb>{dark_grey, black, dark_grey}));
    EXPECT_EQ(program.wait_for_end(0ms), std::nullopt) << program.errors();
}

TEST_F(SaverOnScreen, AWindowThatIsNotThereIsAnError) {
    Background program(display.name(), VORTELAN_BINARY, {"--window-id=0x7ffffff"}, dir);
    EXPECT_EQ(program.wait_for_end(10s), 1);
    EXPECT_NE(program.errors().find("cannot open a window: "), std::string::npos)
        << program.errors();
}

// Whether the cell at left, top shows character c white on black in the 8x16 font.
bool cell_shows(const Screenshot& shot, int left, int top, char c) {
    constexpr Rgb white{255, 255, 255};
    const uint8_t* rows = glyph_rows(static_cast<uint8_t>(c), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < glyph_width; ++x)
            if (shot.at(left + x, top + y) != ((rows[y] & (0x80 >> x)) != 0 ? white : black))
                return false;
    return true;
}

// The frame-rate counter in the bottom-left corner of a window whose left edge and bottom are
// given (by default the display's), read back cell by cell, a cell that is no character of it
// as '?'; "" when no counter starts there.
std::string frame_rate_counter(const Screenshot& shot, int window_left = 0,
                               int window_bottom = display_height) {
    if (shot.width != display_width) return "";
    for (int top = window_bottom - 24; top <= window_bottom - 16; ++top) {
        for (int left = window_left; left < window_left + 8; ++left) {
            if (!cell_shows(shot, left, top, 'F')) continue;
            std::string text;
            for (int x = left; x < left + 12 * glyph_width; x += glyph_width) {
                char shown = '?';
                for (char c : std::string_view("FPS: 0123456789."))
                    if (cell_shows(shot, x, top, c)) shown = c;
                text += shown;
            }
            return text.substr(0, text.find_last_not_of(' ') + 1);
        }
    }
    return "";
}

// With -fps the window shows the pictures it shows a second in its bottom-left corner, here in
// the bar beside the picture; without, the corner stays black while the grid shows.
TEST_F(SaverOnScreen, WithFpsTheFrameRateShowsInTheWindowsCorner) {
    {
        Background program(display.name(), VORTELAN_BINARY, {"-root"}, dir);
        Screenshot shot;
        for (int attempt = 0; attempt < 50 && !grid_shown(shot); ++attempt) {
            std::this_thread::sleep_for(100ms);
            shot = take_screenshot(display.name(), dir);
        }
        ASSERT_TRUE(grid_shown(shot)) << program.errors();
        // The counter, when there is one, shows after its first second.
        for (int attempt = 0; attempt < 15; ++attempt) {
            std::this_thread::sleep_for(100ms);
            EXPECT_EQ(frame_rate_counter(take_screenshot(display.name(), dir)), "");
        }
        expect_scaled_grid(take_screenshot(display.name(), dir));
    }
    Background program(display.name(), VORTELAN_BINARY, {"-root", "-fps"}, dir);
    std::string counter;
    for (int attempt = 0; attempt < 100 && counter.empty(); ++attempt) {
        std::this_thread::sleep_for(100ms);
        counter = frame_rate_counter(take_screenshot(display.name(), dir));
    }
    EXPECT_TRUE(std::regex_match(counter, std::regex(R"(FPS: [0-9]+\.[0-9])")))
        << "the counter reads \"" << counter << "\": " << program.errors();
}

// Whether the window whose top-left corner is at left, top shows picture pixel for pixel in its
// first rows.
bool shows_picture(const Screenshot& shot, int left, int top, const PngImage& picture, int rows) {
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            auto c = picture.rgb_at(x, y);
            if (shot.at(left + x, top + y) != Rgb{c[0], c[1], c[2]}) return false;
        }
    }
    return true;
}

// The counter is the window's alone: the end snapshot of a window run that showed it holds the
// same bytes as one without. Each run ends once its window shows the final picture, which waits
// for a key: on the real clock the ticks it takes to get there grow with the machine's load.
TEST_F(SaverOnScreen, TheFrameRateIsNeverInSnapshots) {
    std::string final_path = (dir / "final.png").string();
    ASSERT_EQ(run_binary(VORTELAN_BINARY,
                         {"--display=none", "--clock=virtual", "--snapshot=" + final_path})
                  .status,
              0);
    PngImage final_picture;
    ASSERT_TRUE(read_png(final_path, final_picture));
    // The 640x480 window, centred on the display; the counter takes its bottom rows.
    constexpr int left = (display_width - 640) / 2, top = (display_height - 480) / 2;
    constexpr int rows_above_counter = 480 - 32;
    for (std::string name : {"plain", "fps"}) {
        std::vector<std::string> args{"--display=window", "--speed=100",
                                      "--snapshot=" + (dir / (name + ".png")).string()};
        if (name == "fps") args.push_back("-fps");
        Background program(display.name(), VORTELAN_BINARY, args, dir);
        bool shown = false;
        for (int attempt = 0; attempt < 600 && !shown; ++attempt) {
            std::this_thread::sleep_for(100ms);
            Screenshot shot = take_screenshot(display.name(), dir);
            shown = shows_picture(shot, left, top, final_picture, rows_above_counter) &&
                    (name == "plain" || !frame_rate_counter(shot, left, top + 480).empty());
        }
        EXPECT_TRUE(shown) << name << ": the window never showed the final picture"
                           << (name == "fps" ? " and its counter" : "");
        program.send(SIGTERM);
        ASSERT_EQ(program.wait_for_end(60s), 128 + SIGTERM) << program.errors();
    }
    std::string plain = read_whole_file(dir / "plain.png");
    EXPECT_FALSE(plain.empty());
    EXPECT_TRUE(plain == read_whole_file(dir / "fps.png")) << "the snapshots differ";
}

// xscreensaver runs the program as a hack. It launches no hacks as root, so as root it runs as
// nobody, in folders that nobody owns.
class UnderXscreensaver : public SaverOnScreen {
protected:
    void SetUp() override {
        SaverOnScreen::SetUp();
        if (IsSkipped()) return;
        fs::create_directories(home);
        fs::create_directories(game);
        fs::copy_file(fs::path(PROJECT_DATA_DIR) / "tavik.cfg", game / "tavik.cfg");
        fs::copy_file(fs::path(PROJECT_DATA_DIR) / "english.txt", game / "english.txt");
        // The build folder may not be open to nobody, so the hacks run from copies here.
        copy_program(TAVIK_BINARY, game);
        copy_program(VORTELAN_BINARY, game);
        if (geteuid() == 0) {
            chmod(dir.path().c_str(), 0755);
            for (const fs::path& path : {home, game, game / "tavik.cfg", game / "english.txt",
                                         game / "tavik", game / "vortelan"})
                ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0) << path;
        }
    }

    // The daemon with one hack, run in the game folder so that tavik finds its files.
    std::unique_ptr<Background> start_daemon(const std::string& hack) {
        return start_daemon_with("\"saver test\" sh -c 'cd " + game.string() + " && exec " + hack +
                                 "'");
    }

    // ~/.xscreensaver with the programs: list given (entries ending in "\\n\\\n"), one of them
    // selected, and nothing that would lock or fade.
    void write_daemon_config(const std::string& programs, int selected = 0) {
        std::ofstream config(home / ".xscreensaver");
        config << "mode:\tone\nselected:\t" << selected
               << "\nlock:\tFalse\nfade:\tFalse\nunfade:\tFalse\n"
                  "splash:\tFalse\ntimeout:\t0:30:00\ncycle:\t0\n"
                  "programs:\t"
               << programs << "\n";
        config.close();
        if (geteuid() == 0) chown((home / ".xscreensaver").c_str(), nobody, nobody);
    }

    // The build installed into a temporary prefix that stands in for /usr.
    void install_build() {
        std::string install = std::string(CMAKE_COMMAND_PATH) + " --install " + BUILD_DIR +
                              " --prefix " + usr.string() + " > /dev/null";
        ASSERT_EQ(std::system(install.c_str()), 0);
    }

    // The daemon with one entry of its programs: list, the environment given added to its own,
    // on a display of its own: nothing of an earlier daemon (its window, a hack it still ends)
    // is there for this one to find or to answer in its place.
    std::unique_ptr<Background> start_daemon_with(const std::string& programs_entry,
                                                  Environment environment = {}) {
        write_daemon_config(programs_entry);
        daemon_display.reset();
        daemon_display.emplace(display_width, display_height);
        std::vector<std::string> args{"-no-splash", "-verbose"};
        std::string binary = "/usr/bin/xscreensaver";
        if (geteuid() == 0) {
            args = {"--reuid=" + std::to_string(nobody),
                    "--regid=" + std::to_string(nobody),
                    "--clear-groups",
                    binary,
                    "-no-splash",
                    "-verbose"};
            binary = "/usr/bin/setpriv";
        }
        environment.emplace_back("HOME", home.string());
        environment.emplace_back("XDG_CONFIG_HOME", (home / ".config").string());
        return std::make_unique<Background>(screen(), binary, args, dir, environment);
    }

    // The display the daemon runs on.
    const std::string& screen() const { return daemon_display->name(); }
    // Looks at the screen until it shows what shown looks for, which the hack draws once the
    // daemon has started it: the first effect tavik picks may take its time to show colours on
    // a loaded machine, so the cap is far beyond the usual second or two.
    bool wait_until_shown(bool (*shown)(const Screenshot&), Screenshot& shot) {
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            shot = take_screenshot(screen(), dir);
            if (shot.width == display_width && shown(shot)) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    // Activates the daemon once it is ready; false when it never is. A command that comes while
    // the daemon still starts can end it at once with status 1 and no word, so the first one
    // waits for the last line of its start: it has launched its helper for systemd.
    bool activate(Background& daemon) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (daemon.errors().find("launched xscreensaver-systemd") != std::string::npos)
                return command("-activate");
            if (daemon.wait_for_end(20ms)) return false;
        }
        return false;
    }

    bool command(const std::string& what) {
        std::string line =
            "DISPLAY=" + screen() + " xscreensaver-command " + what + " > /dev/null 2>&1";
        return std::system(line.c_str()) == 0;
    }

    // Ends the daemon as a session's end does, and waits for it.
    void stop_daemon(Background& daemon) {
        daemon.send(SIGTERM);
        EXPECT_NE(daemon.wait_for_end(10s), std::nullopt) << "xscreensaver did not end";
    }

    // The processes whose command line holds the test's own end snapshot path. The bracket
    // keeps the pattern from matching the shell that runs pgrep.
    std::vector<pid_t> hack_pids() {
        std::string line = "pgrep -f '" + (game / "[e]nd.png").string() + "'";
        std::vector<pid_t> pids;
        if (std::FILE* pipe = popen(line.c_str(), "r")) {
            int pid = 0;
            while (std::fscanf(pipe, "%d", &pid) == 1) pids.push_back(pid);
            pclose(pipe);
        }
        return pids;
    }

    static constexpr uid_t nobody = 65534;
    fs::path home = dir / "home";
    fs::path game = dir / "game";
    fs::path snapshot = game / "end.png";
    fs::path usr = dir / "usr";
    std::optional<VirtualDisplay> daemon_display;
};

// Activated, the hack draws the effect's pixels in the daemon's window, letter-boxed; on
// deactivation the daemon's SIGTERM ends it, cleanly: the end snapshot is written.
TEST_F(UnderXscreensaver, TheHackDrawsUntilTheDaemonEndsIt) {
    struct Case {
        std::string name;
        std::string hack;
        bool (*drawn)(const Screenshot&);
    };
    std::string snapshot_option = " --snapshot=" + snapshot.string();
    const Case cases[] = {
        // -root among the program's own arguments; the daemon's window is used.
        {"tavik",
         (game / "tavik").string() + " --speed=10" + snapshot_option + " english.txt -root",
         effect_shown},
        // No option: XSCREENSAVER_WINDOW alone.
        {"vortelan", (game / "vortelan").string() + snapshot_option, grid_shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(snapshot);
        auto daemon = start_daemon(c.hack);
        ASSERT_TRUE(activate(*daemon)) << "xscreensaver did not start: " << daemon->errors();
        Screenshot shot;
        bool drawn = wait_until_shown(c.drawn, shot);
        EXPECT_TRUE(drawn) << "the hack's picture never showed: " << daemon->errors();
        if (c.name == "vortelan") expect_scaled_grid(shot);
        EXPECT_FALSE(hack_pids().empty()) << "no hack runs";

        ASSERT_TRUE(command("-deactivate"));
        std::vector<pid_t> left;
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::this_thread::sleep_for(100ms);
            left = hack_pids();
            if (left.empty()) break;
        }
        EXPECT_TRUE(left.empty()) << "the hack still runs after deactivation";
        for (pid_t pid : left) kill(pid, SIGKILL);
        EXPECT_TRUE(fs::exists(snapshot)) << "the hack did not end cleanly: " << daemon->errors();
        stop_daemon(*daemon);
    }
}

// The entries the README gives for the programs: list of ~/.xscreensaver, each "NAME" and its
// command, from the lines `"NAME"   COMMAND \n\`.
std::vector<std::pair<std::string, std::string>> readme_programs_entries() {
    std::ifstream readme(fs::path(PROJECT_DATA_DIR) / ".." / "README.md");
    std::regex entry(R"re(^"(tavik|vortelan)" +(.*[^ ]) *\\n\\$)re");
    std::vector<std::pair<std::string, std::string>> entries;
    std::string line;
    std::smatch match;
    while (std::getline(readme, line))
        if (std::regex_match(line, match, entry)) entries.emplace_back(match[1], match[2]);
    return entries;
}

// The processes running binary.
std::vector<pid_t> processes_of(const fs::path& binary) {
    std::vector<pid_t> pids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) == binary)
            pids.push_back(std::stoi(name));
    }
    return pids;
}

// The README's lines, as a Debian user puts them into ~/.xscreensaver, run the installed
// programs under the daemon as a user who is not root: the programs are found in the folder
// the daemon runs hacks from (the only one on its PATH here), take the -root the daemon turns
// into --root, draw, and end when the daemon deactivates. The build is installed into a
// temporary prefix that stands in for /usr.
TEST_F(UnderXscreensaver, TheReadmesLinesRunTheInstalledPrograms) {
    install_build();
    auto entries = readme_programs_entries();
    ASSERT_EQ(entries.size(), 2u) << "the README's programs: lines are not found";
    for (auto [name, line] : entries) {
        SCOPED_TRACE(line);
        line = std::regex_replace(line, std::regex("([ =])/usr/"), "$1" + usr.string() + "/");
        auto daemon = start_daemon_with(
            "\"" + name + "\" " + line,
            {{"PATH", (usr / "libexec/xscreensaver").string() + ":/usr/bin:/bin"}});
        ASSERT_TRUE(activate(*daemon)) << "xscreensaver did not start: " << daemon->errors();
        Screenshot shot;
        bool drawn = wait_until_shown(name == "tavik" ? effect_shown : grid_shown, shot);
        EXPECT_TRUE(drawn) << "the hack's picture never showed: " << daemon->errors();
        fs::path binary = usr / "bin" / name;
        // The daemon's log names each hack it started and how each ended, with the hack's own
        // messages.
        EXPECT_FALSE(processes_of(binary).empty())
            << "no " << binary << " runs; the daemon's log:\n"
            << daemon->errors();

        ASSERT_TRUE(command("-deactivate"));
        std::vector<pid_t> left;
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::this_thread::sleep_for(100ms);
            left = processes_of(binary);
            if (left.empty()) break;
        }
        EXPECT_TRUE(left.empty()) << "the hack still runs after deactivation";
        for (pid_t pid : left) kill(pid, SIGKILL);
        stop_daemon(*daemon);
    }
    EXPECT_TRUE(fs::exists(home / ".config/tavik/tavik.cfg")) << "tavik kept no settings";
}

// xscreensaver-settings reads the dialog files of the hacks in the user's list from the system's
// folder only. Run in a mount namespace of its own, it finds there a copy of that folder with a
// test install's files added; as the daemon, it runs as nobody when the test runs as root.
class SettingsProgram : public UnderXscreensaver {
protected:
    void SetUp() override {
        UnderXscreensaver::SetUp();
        if (IsSkipped()) return;
        if (geteuid() != 0)
            GTEST_SKIP() << "only root can show xscreensaver-settings a test install's files";
        install_build();
        fs::copy(system_config, config, fs::copy_options::recursive);
        for (const char* name : {"tavik.xml", "vortelan.xml"})
            fs::copy_file(usr / "share/xscreensaver/config" / name, config / name,
                          fs::copy_options::overwrite_existing);
        programs = "\"tavik\" tavik --root --language=" + usr.string() +
                   "/share/tavik/english.txt \\n\\\n\t\"vortelan\" vortelan --root \\n";
    }

    // What the settings program writes on standard error by the time it has built the settings
    // window of the hack listed at selected, named name.
    std::string errors_at_start(int selected, const std::string& name) {
        write_daemon_config(programs, selected);
        std::string script = "mount --bind '" + config.string() + "' " + system_config.string() +
                             " && exec setpriv --reuid=" + std::to_string(nobody) +
                             " --regid=" + std::to_string(nobody) +
                             " --clear-groups xscreensaver-settings";
        Background settings(display.name(), "/usr/bin/unshare", {"--mount", "sh", "-c", script},
                            dir, {{"HOME", home.string()}});
        EXPECT_TRUE(
            run_xdotool(display.name(), "^XScreenSaver: " + name + " Settings$", "> /dev/null"))
            << "no settings window for " << name << ": " << settings.errors();
        settings.send(SIGTERM);
        settings.wait_for_end(10s);
        return settings.errors();
    }

    const fs::path system_config = "/usr/share/xscreensaver/config";
    fs::path config = dir / "config";
    std::string programs;  // the user's list: both programs as the dialogs write them
};

// The lines of text that name one of the programs.
std::vector<std::string> lines_naming_the_programs(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.find("tavik") != std::string::npos || line.find("vortelan") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Every choice of the programs' dialogs is an option: the settings program starts without a
// word about their files. A choice written as a bare file name, as the language once was, is
// what it warns of.
TEST_F(SettingsProgram, StartsWithoutAWarningAboutTheProgramsDialogs) {
    EXPECT_EQ(lines_naming_the_programs(errors_at_start(0, "tavik")), std::vector<std::string>{});
    EXPECT_EQ(lines_naming_the_programs(errors_at_start(1, "vortelan")),
              std::vector<std::string>{});

    std::string dialog = read_whole_file(config / "tavik.xml");
    for (size_t at; (at = dialog.find("--language=")) != std::string::npos;)
        dialog.erase(at, std::string_view("--language=").size());
    std::ofstream(config / "tavik.xml") << dialog;
    std::vector<std::string> warned = lines_naming_the_programs(errors_at_start(0, "tavik"));
    ASSERT_FALSE(warned.empty()) << "a bare file name draws no warning: the test sees none";
    EXPECT_NE(warned[0].find("tavik.xml: switch does not begin with hyphen"), std::string::npos)
        << warned[0];
}

}  // namespace
