// The terminal host under tmux: SIGINT, SIGTERM, SIGHUP and Ctrl-C end either program with the
// terminal as it was before (modes, main screen, visible cursor), the end's files whole, and the
// shell seeing the signal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/png_reader.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

bool tmux_available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string command_output(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char block[4096];
        while (size_t got = std::fread(block, 1, sizeof block, pipe)) text.append(block, got);
        pclose(pipe);
    }
    return text;
}

bool wait_for_file(const fs::path& path, std::chrono::seconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!fs::exists(path) || fs::file_size(path) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A detached tmux session in a server of its own, ended with the object: a shared server could
// be going away just as the next session asks it for a window.
class TmuxSession {
public:
    TmuxSession(const std::string& name, const std::string& shell_command)
        : name_(name), tmux_("tmux -L " + name + " -f /dev/null ") {
        std::string command =
            tmux_ + "new-session -d -s " + name_ + " -x 100 -y 40 '" + shell_command + "'";
        started_ = std::system(command.c_str()) == 0;
    }
    ~TmuxSession() { std::system((tmux_ + "kill-server 2>/dev/null").c_str()); }
    bool started() const { return started_; }
    std::string show(const std::string& format) const {
        return command_output(tmux_ + "display-message -p -t " + name_ + " '" + format + "'");
    }
    std::string pane() const { return command_output(tmux_ + "capture-pane -p -t " + name_); }
    void type(const std::string& keys) const {
        std::system((tmux_ + "send-keys -t " + name_ + " " + keys).c_str());
    }

private:
    std::string name_;
    std::string tmux_;
    bool started_ = false;
};

struct Program {
    const char* name;
    std::string binary;
    std::string tail;
};

const Program programs[] = {
    {"tavik", TAVIK_BINARY, std::string(PROJECT_DATA_DIR) + "/english.txt"},
    {"vortelan", VORTELAN_BINARY, ""},
};

std::string next_session_name() {
    static int count = 0;
    return "reliability-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

// The shell line that runs the program in folder with the end's files, then does after. The
// inner shell gives its pid to the program it becomes, so the test signals the program alone.
std::string run_line(const Program& program, const fs::path& folder, const std::string& after) {
    fs::copy_file(std::string(PROJECT_DATA_DIR) + "/tavik.cfg", folder / "tavik.cfg");
    return "cd " + folder.string() + " && stty -a > before; sh -c \"echo \\$\\$ > pid; exec " +
           program.binary +
           " --display=terminal --snapshot=end.png --text-dump=end.txt --record=run.gif " +
           program.tail + "\"; " + after;
}

// The program is running once it has taken the screen over.
bool wait_until_on_its_screen(const TmuxSession& tmux, const fs::path& folder) {
    if (!wait_for_file(folder / "pid", std::chrono::seconds(10))) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tmux.show("#{alternate_on}") != "1\n") {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return true;
}

void expect_end_files(const fs::path& folder, const std::string& what) {
    PngImage end;
    EXPECT_TRUE(read_png(folder / "end.png", end)) << what;
    EXPECT_FALSE(read_whole_file(folder / "end.txt").empty()) << what;
    EXPECT_EQ(read_whole_file(folder / "run.gif").back(), ';') << what;
}

TEST(TerminalSignals, EndTheProgramsInTmuxWithTheTerminalRestored) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    for (const Program& program : programs) {
        // Ctrl-C reaches a raw terminal as a key, which the host turns into SIGINT's end.
        for (int signal : {SIGINT, SIGTERM, SIGHUP, 0}) {
            bool by_key = signal == 0;
            if (by_key) signal = SIGINT;
            std::string what =
                std::string(program.name) + " " + (by_key ? "Ctrl-C" : strsignal(signal));
            TempDir folder;
            TmuxSession tmux(next_session_name(),
                             run_line(program, folder.path(),
                                      "echo $? > status; stty -a > after; echo > finished; "
                                      "sleep 60"));
            ASSERT_TRUE(tmux.started()) << what;
            ASSERT_TRUE(wait_until_on_its_screen(tmux, folder.path())) << what;
            if (by_key)
                tmux.type("C-c");
            else
                kill(std::stoi(read_whole_file(folder / "pid")), signal);
            ASSERT_TRUE(wait_for_file(folder / "finished", std::chrono::seconds(20)))
                << what << ": still running";

            EXPECT_EQ(read_whole_file(folder / "status"), std::to_string(128 + signal) + "\n")
                << what;
            EXPECT_EQ(read_whole_file(folder / "after"), read_whole_file(folder / "before"))
                << what << ": terminal modes not restored";
            EXPECT_EQ(tmux.show("#{alternate_on} #{cursor_flag}"), "0 1\n")
                << what << ": main screen and visible cursor expected";
            EXPECT_EQ(tmux.pane().find("\u2580"), std::string::npos)
                << what << ": picture left on the main screen";
            expect_end_files(folder.path(), what);
        }
    }
}

// A terminal that goes away (a closed window, a dropped connection) hangs the program up: it
// still ends and writes its files, though nothing can be restored on a terminal that is gone.
TEST(TerminalSignals, AClosedTerminalEndsTheProgramsWithTheirFiles) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    for (const Program& program : programs) {
        TempDir folder;
        {
            TmuxSession tmux(next_session_name(), run_line(program, folder.path(), "sleep 60"));
            ASSERT_TRUE(tmux.started()) << program.name;
            ASSERT_TRUE(wait_until_on_its_screen(tmux, folder.path())) << program.name;
        }
        pid_t pid = std::stoi(read_whole_file(folder / "pid"));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(kill(pid, 0), 0) << program.name << ": still running";
        expect_end_files(folder.path(), program.name);
    }
}

// With standard input not a terminal no key can come: a wait for one ends the run as it does
// headless (vortelan's last wait, tavik's settings screen) instead of waiting for ever.
TEST(TerminalSignals, StandardInputThatIsNoTerminalEndsTheWaitsForKeys) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    const Program waiting[] = {
        {"vortelan", VORTELAN_BINARY, ""},
        {"tavik", TAVIK_BINARY, "--keys=2:M " + std::string(PROJECT_DATA_DIR) + "/english.txt"},
    };
    for (const Program& program : waiting) {
        TempDir folder;
        fs::copy_file(std::string(PROJECT_DATA_DIR) + "/tavik.cfg", folder / "tavik.cfg");
        TmuxSession tmux(next_session_name(),
                         "cd " + folder.path().string() + " && " + program.binary +
                             " --display=terminal --clock=virtual --text-dump=end.txt " +
                             program.tail + " < /dev/null; echo $? > status; sleep 60");
        ASSERT_TRUE(tmux.started()) << program.name;
        ASSERT_TRUE(wait_for_file(folder / "status", std::chrono::seconds(60)))
            << program.name << ": still waiting for a key";
        EXPECT_EQ(read_whole_file(folder / "status"), "0\n") << program.name;
        EXPECT_FALSE(read_whole_file(folder / "end.txt").empty()) << program.name;
    }
}

}  // namespace
