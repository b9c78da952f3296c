// The programs on a pseudo-terminal that the test holds: one that stops reading (a stalled ssh
// link) still lets SIGINT, SIGTERM and SIGHUP end them at once with their files, and a key
// sequence that never ends is dropped while the picture goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A program whose standard input, output and error are a pseudo-terminal of its own, its
// controlling terminal; the test holds the other side and reads it, or lets it fill.
class PtyProgram {
public:
    PtyProgram(const std::string& binary, const std::vector<std::string>& args,
               const fs::path& folder) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        winsize size{40, 100, 0, 0};
        ioctl(master_, TIOCSWINSZ, &size);
        std::string slave_name = ptsname(master_);
        // A side of the test's own on the terminal, to see whether it still takes output.
        slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) become(slave_name, folder, argv);
    }
    ~PtyProgram() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    pid_t pid() const { return pid_; }
    int master() const { return master_; }

    // Reads what the program wrote until text appears in it, for at most timeout.
    bool read_until(const std::string& text, std::chrono::milliseconds timeout) {
        auto deadline = Clock::now() + timeout;
        while (seen_.find(text) == std::string::npos) {
            if (Clock::now() > deadline) return false;
            read_some(10);
        }
        return true;
    }
    // Reads what the program wrote for a moment of at most wait_ms; the bytes read.
    size_t read_some(int wait_ms) {
        pollfd output{master_, POLLIN, 0};
        if (poll(&output, 1, wait_ms) <= 0) return 0;
        char bytes[65536];
        ssize_t count = read(master_, bytes, sizeof bytes);
        if (count <= 0) return 0;
        seen_.append(bytes, static_cast<size_t>(count));
        if (seen_.size() > 65536) seen_.erase(0, seen_.size() - 65536);
        return static_cast<size_t>(count);
    }
    // True once the terminal takes no more output: whoever writes to it now waits.
    bool wait_until_full(std::chrono::milliseconds timeout) const {
        auto deadline = Clock::now() + timeout;
        for (;;) {
            pollfd input{slave_, POLLOUT, 0};
            if (poll(&input, 1, 0) == 0) return true;
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
    }
    // The exit status, or 128 + the signal that ended the program, once it ended within timeout.
    std::optional<int> wait_for_end(std::chrono::milliseconds timeout) {
        auto deadline = Clock::now() + timeout;
        int wait_status = 0;
        while (!status_) {
            if (waitpid(pid_, &wait_status, WNOHANG) == pid_)
                status_ = WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status)
                                                   : WEXITSTATUS(wait_status);
            else if (Clock::now() > deadline)
                break;
            else
                std::this_thread::sleep_for(2ms);
        }
        return status_;
    }
    // A line of /proc/PID/status, such as "VmHWM", in kB; -1 when it cannot be read.
    long status_kb(const std::string& field) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
        return -1;
    }

private:
    [[noreturn]] static void become(const std::string& slave_name, const fs::path& folder,
                                    std::vector<char*>& argv) {
        setsid();
        int slave = open(slave_name.c_str(), O_RDWR);  // the first open makes it controlling
        if (slave < 0 || chdir(folder.c_str()) != 0) _exit(126);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execv(argv[0], argv.data());
        _exit(127);
    }
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string seen_;
};

struct Program {
    const char* name;
    std::string binary;
    std::vector<std::string> tail;
};

const Program programs[] = {
    {"tavik", TAVIK_BINARY, {std::string(PROJECT_DATA_DIR) + "/english.txt"}},
    {"vortelan", VORTELAN_BINARY, {}},
};

// Full colour on blocks, so every frame is large and no answer of the terminal is waited for.
std::vector<std::string> terminal_run(const Program& program, const fs::path& folder) {
    fs::copy_file(std::string(PROJECT_DATA_DIR) + "/tavik.cfg", folder / "tavik.cfg");
    std::vector<std::string> args{"--display=terminal", "--terminal-colours=24bit",
                                  "--terminal-pixels=blocks", "--snapshot=end.png"};
    args.insert(args.end(), program.tail.begin(), program.tail.end());
    return args;
}

constexpr const char* alternate_screen = "\x1b[?1049h";

TEST(StalledTerminal, SignalsEndTheProgramsWithinASecondWithTheirFiles) {
    for (const Program& program : programs) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            std::string what = std::string(program.name) + " " + strsignal(signal);
            TempDir folder;
            PtyProgram run(program.binary, terminal_run(program, folder.path()), folder.path());
            ASSERT_TRUE(run.read_until(alternate_screen, 10s)) << what << ": never drew";
            // From here on nothing reads the terminal: the program's frames fill it.
            ASSERT_TRUE(run.wait_until_full(20s)) << what << ": the terminal never filled";
            kill(run.pid(), signal);
            std::optional<int> status = run.wait_for_end(1s);
            ASSERT_TRUE(status) << what << ": still running a second after the signal";
            EXPECT_EQ(*status, 128 + signal) << what;
            PngImage end;
            EXPECT_TRUE(read_png(folder / "end.png", end)) << what << ": no snapshot";
        }
    }
}

// ESC [ and then megabytes of "1;" on the keyboard: the program takes them as fast as they come
// and goes on drawing, its memory does not grow with them, and a key after them is a key.
TEST(StalledTerminal, AKeySequenceThatNeverEndsIsDroppedAndThePictureGoesOn) {
    const Program& tavik = programs[0];
    TempDir folder;
    PtyProgram run(tavik.binary, terminal_run(tavik, folder.path()), folder.path());
    ASSERT_TRUE(run.read_until(alternate_screen, 10s)) << "never drew";
    long memory_before = run.status_kb("VmRSS");
    ASSERT_GT(memory_before, 0);

    // The keyboard's writes never wait for ever, so the test ends whatever the program does.
    fcntl(run.master(), F_SETFL, fcntl(run.master(), F_GETFL) | O_NONBLOCK);
    // The flood goes on until it has brought megabytes and the picture has changed meanwhile.
    constexpr size_t flood_bytes = 8 << 20, picture_bytes = 4096;
    std::atomic<bool> enough{false};
    std::atomic<size_t> sent{0};
    std::thread keyboard([&] {
        std::string block = "\x1b[";
        while (block.size() < 65536) block += "1;";
        while (!enough) {
            ssize_t written = write(run.master(), block.data(), block.size());
            if (written < 0 && errno == EAGAIN) {
                pollfd keyboard_side{run.master(), POLLOUT, 0};
                poll(&keyboard_side, 1, 50);
                continue;
            }
            if (written <= 0) break;
            sent += static_cast<size_t>(written);
            block.erase(0, block[0] == '\x1b' ? 2 : 0);
        }
    });
    size_t drawn_in_flood = 0;
    auto deadline = Clock::now() + 60s;
    while (!(sent >= flood_bytes && drawn_in_flood >= picture_bytes) && Clock::now() < deadline) {
        bool flooding = sent > 65536;
        size_t drawn = run.read_some(50);
        if (flooding) drawn_in_flood += drawn;
    }
    enough = true;
    keyboard.join();
    long memory_after = run.status_kb("VmHWM");
    ASSERT_GE(sent, flood_bytes) << "the key bytes were not read within 60 s";
    ASSERT_GE(drawn_in_flood, picture_bytes) << "the picture stood still";
    EXPECT_LT(memory_after - memory_before, 4096) << "kB grown with " << sent << " key bytes";

    // Esc after the flood ends the program as Esc does.
    ASSERT_EQ(write(run.master(), "\x1b", 1), 1);
    auto end_deadline = Clock::now() + 10s;
    std::optional<int> status;
    while (!(status = run.wait_for_end(0ms)) && Clock::now() < end_deadline) run.read_some(10);
    ASSERT_TRUE(status) << "Esc after the flood did not end tavik";
    EXPECT_EQ(*status, 0);
    PngImage end;
    EXPECT_TRUE(read_png(folder / "end.png", end));
}

}  // namespace
