// The saver's rules in the terminal host: on a bare terminal any key or mouse report ends the
// run with status 0 and nothing else does, and as tmux's lock-command the session is back after
// a key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/pty_program.h"
#include "support/temp_dir.h"
#include "tmux_command.h"

namespace {

using namespace std::chrono_literals;

// The mouse reported as the saver turns it on (buttons, every motion, SGR form), and off.
const std::string mouse_on = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
const std::string mouse_off = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";
// The start of a block character's UTF-8: the picture is being drawn.
const std::string block_drawn = "\xe2\x96";

// The program's status once it ends within timeout, the terminal read all the while, as a real
// one is: a program held in a write to a full terminal would never read the key.
std::optional<int> wait_for_end_reading(PtyProgram& program, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!program.wait_for_end(0ms) && std::chrono::steady_clock::now() < deadline)
        program.read_some(10);
    return program.wait_for_end(0ms);
}

class BareTerminal : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    }
    TempDir dir;
};

// Every kind of input ends it at once with status 0, Ctrl-C and Ctrl-Z too (keys here, not an
// interrupt or a stop), and the terminal's mouse is given back. A key typed before the program has
// even set up the terminal, while it waits for the terminal's attributes, ends it as well.
TEST_F(BareTerminal, AnyKeyOrMouseReportEndsItWithStatusZero) {
    struct Case {
        const char* what;
        std::string bytes;
        bool at_once;  // typed as the program starts, before it draws
    };
    const Case cases[] = {
        {"a letter at once", "x", true},
        {"a letter", "x", false},
        {"Esc", "\x1b", false},
        {"Ctrl-C", "\x03", false},
        {"Ctrl-Z", "\x1a", false},
        {"F1", "\x1bOP", false},
        {"pointer motion", "\x1b[<35;20;10M", false},
        {"a mouse button", "\x1b[<0;20;10M", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyProgram program(VORTELAN_BINARY, {"--display=terminal", "--saver"}, dir.path());
        if (c.at_once) {
            ASSERT_TRUE(program.type(c.bytes, 5s));
        } else {
            ASSERT_TRUE(program.read_until(mouse_on, 10s)) << "the mouse was not turned on";
            ASSERT_TRUE(program.read_until(block_drawn, 10s)) << "no picture was drawn";
            ASSERT_TRUE(program.type(c.bytes, 5s));
        }
        EXPECT_EQ(wait_for_end_reading(program, 10s), 0);
        EXPECT_TRUE(program.read_until(mouse_off, 5s)) << "the mouse was not given back";
    }
}

// The terminal's answer to the attributes question, late, is no input; nothing ends the saver
// by itself (watched for a second and a half), and a key still does.
TEST_F(BareTerminal, NothingButTheUserEndsIt) {
    PtyProgram program(VORTELAN_BINARY, {"--display=terminal", "--saver"}, dir.path());
    ASSERT_TRUE(program.read_until(block_drawn, 10s)) << "no picture was drawn";
    ASSERT_TRUE(program.type("\x1b[?62;4;22c", 5s));
    auto watched_until = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < watched_until) {
        program.read_some(50);
        ASSERT_EQ(program.wait_for_end(0ms), std::nullopt) << "the saver ended by itself";
    }
    ASSERT_TRUE(program.type("q", 5s));
    EXPECT_EQ(wait_for_end_reading(program, 10s), 0);
}

// tmux runs lock-command on the terminal of each client of the locked session, in place of the
// session, and shows the session again when the command ends. Here the client runs in a pane of
// an outer tmux, the terminal the test reads and types on.
class TmuxLock : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
        if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        std::ofstream(dir / "lock.sh")
            << VORTELAN_BINARY << " --display=terminal --saver; echo $? > "
            << (dir / "status").string() << "\n";
    }
    void TearDown() override {
        run_tmux(inner, "kill-server");
        run_tmux(outer, "kill-server");
    }

    // The outer pane, 100x40, runs a client of the inner server attached to its one session,
    // whose pane says it is there; false when the session never shows.
    bool start_session() {
        std::string session = "echo in the session; sleep 600";
        std::string client =
            "TMUX= tmux -L " + inner + " -f /dev/null new-session \\\"" + session + "\\\"";
        run_tmux(outer, "new-session -d -x 100 -y 40 \"" + client + "\"");
        return wait_for_pane([](const std::string& pane) {
            return pane.find("in the session") != std::string::npos;
        });
    }

    template <class Shown>
    bool wait_for_pane(Shown shown) {
        for (int attempt = 0; attempt < 150; ++attempt) {
            if (shown(run_tmux(outer, "capture-pane -p -t 0"))) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // vortelan's picture in the outer pane, in whatever colours its terminal has: hundreds of
    // the picture's block characters.
    bool picture_shown() {
        return wait_for_pane([](const std::string& pane) {
            size_t blocks = 0;
            for (size_t at = pane.find(block_drawn); at != std::string::npos;
                 at = pane.find(block_drawn, at + 1))
                ++blocks;
            return blocks > 400;
        });
    }

    std::string wait_for_status() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string text = read_whole_file(dir / "status");
            if (!text.empty() && text.back() == '\n') return text;
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }

    std::string outer = "saver-outer-" + std::to_string(getpid());
    std::string inner = "saver-inner-" + std::to_string(getpid());
    TempDir dir;
};

// As the README sets it: locked on request (lock-session) or after the session has been idle
// (lock-after-time), the saver shows, a key ends it with status 0, and the session is back.
TEST_F(TmuxLock, TheSaverIsTheLockScreenAndAKeyGivesTheSessionBack) {
    for (bool idle : {false, true}) {
        SCOPED_TRACE(idle ? "lock-after-time" : "lock-session");
        // Servers of sockets of their own: the ones just killed may still be going away.
        outer += "-" + std::to_string(idle);
        inner += "-" + std::to_string(idle);
        ASSERT_TRUE(start_session()) << "the tmux session never showed";
        run_tmux(inner, "set -g lock-command 'sh " + (dir / "lock.sh").string() + "'");
        if (idle) {
            // The idle time counts from the session's last key.
            run_tmux(inner, "set -g lock-after-time 1");
            run_tmux(outer, "send-keys -t 0 Enter");
        } else {
            run_tmux(inner, "lock-session");
        }
        ASSERT_TRUE(picture_shown())
            << "the saver never showed: " << run_tmux(outer, "capture-pane -p -t 0");
        // Not locked again while the test looks at the session.
        run_tmux(inner, "set -g lock-after-time 0");
        run_tmux(outer, "send-keys -t 0 x");
        EXPECT_EQ(wait_for_status(), "0\n");
        EXPECT_TRUE(wait_for_pane([](const std::string& pane) {
            return pane.find("in the session") != std::string::npos;
        })) << "the session did not come back: "
            << run_tmux(outer, "capture-pane -p -t 0");
        TearDown();
        std::filesystem::remove(dir / "status");
    }
}

}  // namespace
