// A program run on a pseudo-terminal of its own, for tests of the terminal host that need what
// tmux cannot give: a terminal that stops reading, input at any rate, bytes of any locale.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

// A program whose standard input, output and error are a pseudo-terminal of its own, its
// controlling terminal; the test holds the other side and reads it, or lets it fill.
class PtyProgram {
public:
    // In folder, with TERM=xterm-256color and LC_ALL=C.UTF-8 unless environment says otherwise,
    // and no display to open a window on.
    PtyProgram(const std::string& binary, const std::vector<std::string>& args,
               const std::filesystem::path& folder, const Environment& environment = {}) {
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
        Environment variables{{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}};
        variables.insert(variables.end(), environment.begin(), environment.end());
        pid_ = fork();
        if (pid_ == 0) become(slave_name, folder, variables, argv);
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
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (seen_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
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
    // Types bytes on the terminal's keyboard, waiting at most timeout for the program to make
    // room for them; false when not all went. What the program writes meanwhile is read: a
    // program held in a write to a full terminal would never read the keys.
    bool type(const std::string& bytes, std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        size_t done = 0;
        while (done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
            ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
            if (written > 0)
                done += static_cast<size_t>(written);
            else
                read_some(10);
        }
        return done == bytes.size();
    }
    // True once the terminal takes no more output: whoever writes to it now waits.
    bool wait_until_full(std::chrono::milliseconds timeout) const {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            pollfd input{slave_, POLLOUT, 0};
            if (poll(&input, 1, 0) == 0) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The exit status, or 128 + the signal that ended the program, once it ended within timeout.
    std::optional<int> wait_for_end(std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        int wait_status = 0;
        while (!status_) {
            if (waitpid(pid_, &wait_status, WNOHANG) == pid_)
                status_ = WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status)
                                                   : WEXITSTATUS(wait_status);
            else if (std::chrono::steady_clock::now() > deadline)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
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
    [[noreturn]] static void become(const std::string& slave_name,
                                    const std::filesystem::path& folder,
                                    const Environment& variables, std::vector<char*>& argv) {
        setsid();
        int slave = open(slave_name.c_str(), O_RDWR);  // the first open makes it controlling
        if (slave < 0 || chdir(folder.c_str()) != 0) _exit(126);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
        for (const auto& [name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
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
