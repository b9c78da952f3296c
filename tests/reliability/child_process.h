// A program started as a child that the test signals and then waits for, keeping the raw wait
// status so that an end by a signal can be told from an exit with status 128 + signal.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class ChildProcess {
public:
    ChildProcess(const std::string& binary, const std::vector<std::string>& args,
                 const std::filesystem::path& folder) {
        std::string err = (folder / "stderr").string();
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            int in = open("/dev/null", O_RDONLY);
            int out = open("/dev/null", O_WRONLY);
            int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, 0);
            dup2(out, 1);
            dup2(errors, 2);
            std::vector<char*> argv{const_cast<char*>(binary.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
    }
    ~ChildProcess() {
        if (pid_ > 0 && !finished_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void send(int signal) const { kill(pid_, signal); }

    // The wait status once the child has ended, or nothing when it is still running at the
    // deadline (it is killed then).
    std::optional<int> wait_for_end(std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        finished_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    bool finished_ = false;
};
