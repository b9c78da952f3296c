// The terminal host end to end: vortelan in a tmux server of its own, its frames read back
// through a small model of a terminal, and the terminal as it was after every way of ending.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "terminal_screen.h"
#include "tmux_command.h"

namespace {

using namespace std::chrono_literals;

// The programs end to end in a tmux server of their own.
class Tmux : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
        if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        new_server();
    }
    // A server of a socket of its own: one just killed may still be going away.
    void new_server() {
        socket = "hosts-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
    }
    void TearDown() override { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) { return run_tmux(socket, arguments); }

    // Runs vortelan in a 100x40 pane; its pid, exit status and the terminal's modes after it
    // land in files.
    void start(const std::string& options) {
        std::ofstream(dir / "run.sh")
            << "echo $$ > " << (dir / "pid") << "\nexec " << VORTELAN_BINARY
            << " --display=terminal --terminal-colours=24bit " << options << "\n";
        std::string script = "sh " + (dir / "run.sh").string() + "; echo $? > " +
                             (dir / "status").string() + "; stty -a > " + (dir / "stty").string() +
                             "; sleep 60";
        tmux("new-session -d -x 100 -y 40 '" + script + "'");
    }

    std::string wait_for_file(const std::string& name) {
        for (int attempt = 0; attempt < 150; ++attempt) {
            std::string text = read_whole_file(dir / name);
            if (!text.empty() && text.back() == '\n') return text;
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }

    ScreenModel capture() {
        ScreenModel model(100, 40);
        model.feed(tmux("capture-pane -p -e -t 0"));
        return model;
    }

    // The grid is drawn from its first row of cells to its last, and a frame may show it half
    // drawn: it is there once cell 0 and the last row's cells are.
    ScreenModel wait_for_grid() {
        ScreenModel model = capture();
        auto drawn = [&] {
            return model.at(1, 0).upper() == blue && model.at(38, 0).upper() != black;
        };
        for (int attempt = 0; attempt < 100 && !drawn(); ++attempt) {
            std::this_thread::sleep_for(100ms);
            model = capture();
        }
        return model;
    }

    // Back in cooked mode with echo, on the normal screen with the cursor shown.
    void expect_terminal_restored() {
        std::string modes = " " + wait_for_file("stty");
        for (char& c : modes)
            if (c == '\n') c = ' ';
        for (const char* mode : {" icanon ", " echo ", " isig ", " icrnl ", " ixon "})
            EXPECT_NE(modes.find(mode), std::string::npos) << mode << " in " << modes;
        EXPECT_EQ(tmux("display -p -t 0 '#{alternate_on}#{cursor_flag}'"), "01\n");
    }

    static inline int sessions = 0;
    std::string socket;
    TempDir dir;
};

// 100x40 cells: the 4:3 picture is 100 columns by 38 rows, one blank row above and below.
TEST_F(Tmux, VortelanShowsTheGridAndEscEndsItWithTheTerminalRestored) {
    start("");
    ScreenModel screen = wait_for_grid();
    EXPECT_EQ(screen.at(1, 0).upper(), blue);  // cell 0
    EXPECT_EQ(screen.at(1, 3).upper(), blue);  // cell 1
    EXPECT_EQ(screen.at(0, 0).paper, black);
    EXPECT_EQ(screen.at(39, 0).paper, black);
    EXPECT_NE(screen.at(38, 0).upper(), black);   // the grid's last row of cells
    EXPECT_EQ(screen.at(20, 95).upper(), black);  // right of the grid

    tmux("send-keys -t 0 Escape");
    EXPECT_EQ(wait_for_file("status"), "0\n");
    expect_terminal_restored();
    std::string pane = tmux("capture-pane -p -t 0");
    EXPECT_NE(pane.find("Eratosthenes"), std::string::npos) << pane;
}

// Ctrl-C in raw mode and the signals end the run as the signal would, with the terminal back.
TEST_F(Tmux, InterruptsAndSignalsRestoreTheTerminal) {
    struct Case {
        const char* how;
        int signal;  // 0: Ctrl-C typed
        const char* status;
    };
    for (const Case& c : {Case{"Ctrl-C", 0, "130\n"}, Case{"SIGTERM", SIGTERM, "143\n"},
                          Case{"SIGHUP", SIGHUP, "129\n"}}) {
        SCOPED_TRACE(c.how);
        tmux("kill-server");
        new_server();
        std::filesystem::remove(dir / "status");
        std::filesystem::remove(dir / "stty");
        std::filesystem::remove(dir / "pid");
        start("");
        ASSERT_EQ(wait_for_grid().at(1, 0).upper(), blue);
        if (c.signal == 0)
            tmux("send-keys -t 0 C-c");
        else
            kill(std::stoi(wait_for_file("pid")), c.signal);
        EXPECT_EQ(wait_for_file("status"), c.status);
        expect_terminal_restored();
    }
}

}  // namespace
