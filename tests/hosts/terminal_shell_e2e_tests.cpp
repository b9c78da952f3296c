// The terminal host as a shell's user meets it: the title, the paths the end leaves on the
// screen, the terminal given back on a stop and the picture drawn again by fg. vortelan runs in
// tmux from an interactive dash, a shell with job control that leaves the terminal's modes as it
// finds them, so what the shell sees is what the program gave back; and in xterm under Xvfb.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/xvfb.h"
#include "terminal_screen.h"
#include "tmux_command.h"

namespace {

using namespace std::chrono_literals;

// Whether condition comes true within a time far beyond what it takes on a loaded machine.
bool comes_true(const std::function<bool()>& condition) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        if (condition()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The files of folder whose names end in extension, as full paths.
std::vector<std::string> files_ending(const TempDir& folder, const std::string& extension) {
    std::vector<std::string> paths;
    for (const std::string& name : folder_entries(folder.path()))
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            paths.push_back((folder / name).string());
    return paths;
}

// An interactive dash in a 100x40 pane of a tmux server of its own, the pane titled "before".
class ShellPane : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
        if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        if (std::system("command -v dash > /dev/null") != 0) GTEST_SKIP() << "dash is missing";
        std::ofstream(dir / "run.sh")
            << "echo $$ > pid\nexport XDG_PICTURES_DIR=" << dir.path() << " LC_ALL=C.UTF-8\nexec "
            << VORTELAN_BINARY << " --display=terminal --terminal-colours=24bit\n";
        start_shell();
    }
    void TearDown() override { tmux("kill-server"); }

    void start_shell() {
        socket = "shell-test-" + std::to_string(getpid()) + "-" + std::to_string(++servers);
        for (const char* name : {"pid", "status", "stty"}) std::filesystem::remove(dir / name);
        tmux("new-session -d -x 100 -y 40 -c " + dir.path().string() +
             " 'env ENV=/dev/null PS1=\"$ \" dash -i'");
        tmux("select-pane -t 0 -T before");
        ASSERT_TRUE(comes_true([&] { return has(pane_text(), "$ "); })) << pane_text();
    }

    std::string tmux(const std::string& arguments) { return run_tmux(socket, arguments); }
    // Types a line into the shell; line holds no single quote.
    void type(const std::string& line) {
        tmux("send-keys -t 0 -l '" + line + "'");
        tmux("send-keys -t 0 Enter");
    }
    void press(const std::string& key) { tmux("send-keys -t 0 " + key); }
    std::string title() {
        std::string title = tmux("display -p -t 0 '#{pane_title}'");
        return title.empty() ? title : title.substr(0, title.size() - 1);
    }
    bool title_becomes(const std::string& wanted) {
        return comes_true([&] { return title() == wanted; });
    }
    // Whether the title comes to say that vortelan is frozen, at whatever tick.
    bool title_becomes_frozen() {
        std::regex frozen(R"(vortelan \(frozen at tick [0-9]+: F9 resumes, Right/Left step\))");
        return comes_true([&] { return std::regex_match(title(), frozen); });
    }
    std::string pane_text() { return tmux("capture-pane -p -J -t 0"); }
    // What the pane's cells show, whichever of ink and paper draws a block.
    std::vector<CellLook> pane_cells() {
        ScreenModel model(100, 40);
        model.feed(tmux("capture-pane -p -e -t 0"));
        return shown_cells(model);
    }
    // On the normal screen with the cursor shown.
    std::string screen_and_cursor() {
        return tmux("display -p -t 0 '#{alternate_on}#{cursor_flag}'");
    }
    std::string file_line(const char* name) {
        std::string text;
        comes_true([&] {
            text = read_whole_file(dir / name);
            return !text.empty() && text.back() == '\n';
        });
        return text;
    }

    // vortelan from the shell by line; true once its grid shows.
    bool start_vortelan(const std::string& line = "sh run.sh; echo $? > status") {
        type(line);
        return comes_true([&] { return pane_cells()[100].quarters[0] == blue; });
    }

    // The pane's cells once three looks in a row find them the same.
    std::vector<CellLook> still_picture() {
        std::vector<CellLook> cells = pane_cells();
        int same = 0;
        comes_true([&] {
            std::vector<CellLook> now = pane_cells();
            same = now == cells ? same + 1 : 0;
            cells = now;
            return same == 2;
        });
        return cells;
    }

    static inline int servers = 0;
    std::string socket;
    TempDir dir;
};

// The title says what F9, F12 and F10 did, as the window's does, and is the pane's own again
// after the end; the end leaves the paths of the screenshot and of both recordings on the
// screen, the one F10 completed and the one the end completed.
TEST_F(ShellPane, TheTitleSaysWhatTheKeysDidAndTheEndLeavesTheFilesPaths) {
    ASSERT_TRUE(start_vortelan()) << pane_text();
    EXPECT_EQ(title(), "vortelan");
    press("F9");
    EXPECT_TRUE(title_becomes_frozen()) << title();
    press("F9");
    EXPECT_TRUE(title_becomes("vortelan")) << title();
    press("F12");
    EXPECT_TRUE(comes_true([&] { return has(title(), "(screenshot vortelan-"); })) << title();
    press("F10");
    EXPECT_TRUE(comes_true([&] { return has(title(), "recording: F10 stops"); })) << title();
    press("F10");
    EXPECT_TRUE(comes_true([&] {
        std::string now = title();
        return has(now, "recorded vortelan-") && !has(now, "recording:");
    })) << title();
    press("F10");
    EXPECT_TRUE(comes_true([&] { return has(title(), "recording: F10 stops"); })) << title();
    press("Escape");
    EXPECT_EQ(file_line("status"), "0\n");

    EXPECT_TRUE(title_becomes("before")) << title();
    EXPECT_EQ(screen_and_cursor(), "01\n");
    std::vector<std::string> pictures = files_ending(dir, ".png");
    std::vector<std::string> recordings = files_ending(dir, ".gif");
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(recordings.size(), 2u);
    std::string pane = pane_text();
    EXPECT_TRUE(has(pane, "vortelan: screenshot " + pictures[0] + "\n")) << pane;
    for (const std::string& recording : recordings)
        EXPECT_TRUE(has(pane, "vortelan: recorded " + recording + "\n")) << pane;
}

// A stop, by the signal or by the terminal's suspend character, gives the shell its terminal as
// it was (normal screen, cursor, echo and line editing, the title), and fg draws the frozen
// picture again as it was.
TEST_F(ShellPane, AStopGivesTheTerminalBackAndFgDrawsThePictureAgain) {
    for (bool by_key : {false, true}) {
        SCOPED_TRACE(by_key ? "Ctrl-Z" : "kill -TSTP");
        if (by_key) {
            tmux("kill-server");
            start_shell();
        }
        // The shell goes on with a line when its job stops: fg says the status.
        ASSERT_TRUE(start_vortelan("sh run.sh")) << pane_text();
        press("F9");
        ASSERT_TRUE(title_becomes_frozen()) << title();
        std::string frozen_title = title();
        std::vector<CellLook> picture = still_picture();
        if (by_key)
            press("C-z");
        else
            kill(std::stoi(file_line("pid")), SIGTSTP);
        ASSERT_TRUE(comes_true([&] { return has(pane_text(), "Stopped"); })) << pane_text();
        EXPECT_EQ(screen_and_cursor(), "01\n");
        EXPECT_EQ(title(), "before");
        type("stty -a > stty");
        std::string modes = " " + file_line("stty");
        for (char& c : modes)
            if (c == '\n') c = ' ';
        for (const char* mode : {" echo ", " icanon ", " isig ", " icrnl ", " ixon "})
            EXPECT_TRUE(has(modes, mode)) << mode << " in " << modes;

        type("fg; echo $? > status");
        EXPECT_TRUE(comes_true([&] { return pane_cells() == picture; }))
            << "the picture after fg:\n"
            << pane_text();
        EXPECT_EQ(title(), frozen_title);
        press("F9");
        press("Escape");
        EXPECT_EQ(file_line("status"), "0\n");
        EXPECT_EQ(screen_and_cursor(), "01\n");
    }
}

// With the terminal's suspend character undefined, Ctrl-Z is a key as any other: vortelan ends
// on it.
TEST_F(ShellPane, WithoutASuspendCharacterCtrlZIsAKey) {
    ASSERT_TRUE(start_vortelan("stty susp undef; sh run.sh; echo $? > status")) << pane_text();
    press("C-z");
    EXPECT_EQ(file_line("status"), "0\n");
    EXPECT_FALSE(has(pane_text(), "Stopped")) << pane_text();
}

// xterm's own title shows the program's while it runs and is xterm's again after the end.
TEST(XtermTitle, TheProgramsTitleShowsAndXtermsComesBack) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    if (std::system("command -v xterm > /dev/null") != 0) GTEST_SKIP() << "no xterm";
    VirtualDisplay display(1024, 768);
    if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start";
    TempDir dir;
    std::ofstream(dir / "run.sh") << "sh -c 'echo $$ > pid; exec " << VORTELAN_BINARY
                                  << " --display=terminal'\necho $? > status\nsleep 60\n";
    Background xterm(display.name(), "/usr/bin/xterm",
                     {"-T", "before", "-geometry", "100x40+0+0", "-e", "sh", "run.sh"}, dir,
                     {{"LANG", "C.UTF-8"}});
    EXPECT_TRUE(run_xdotool(display.name(), "^vortelan$", "")) << "no window titled vortelan";
    std::string pid;
    ASSERT_TRUE(comes_true([&] {
        pid = read_whole_file(dir / "pid");
        return !pid.empty() && pid.back() == '\n';
    }));
    kill(std::stoi(pid), SIGTERM);
    ASSERT_TRUE(comes_true([&] { return read_whole_file(dir / "status") == "143\n"; }));
    EXPECT_TRUE(run_xdotool(display.name(), "^before$", "")) << "xterm's title did not return";
}

}  // namespace
