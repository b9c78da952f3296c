// Programs run as child processes of a test: started in the background to be signalled and
// waited for, or run to completion. Whatever a test starts (these children, and what system()
// or a tmux server runs) has a config folder of the test's own: XDG_CONFIG_HOME names a fresh
// folder of the test process, so no test reads or writes the user's settings, and tavik takes
// its settings folder there as it would in a new user's home.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

using Environment = std::vector<std::pair<std::string, std::string>>;

// For a child with no config folder at all (as where no HOME is set): tavik then keeps to the
// folder it starts in, and stops there when that folder holds no tavik.cfg.
inline const Environment no_config_folder = {{"XDG_CONFIG_HOME", ""}, {"HOME", ""}};

// A program started with args in folder (the test's current folder when empty), with the
// variables of environment set on top of the test's own. Its standard input is /dev/null; its
// standard output and standard error go to files of its own. Killed with the object if it
// still runs.
class ChildProcess {
public:
    ChildProcess(const std::string& binary, const std::vector<std::string>& args,
                 const std::filesystem::path& folder = {}, const Environment& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void send(int signal) const;

    // The status once the child has ended within timeout: its exit status, or 128 + the signal
    // that ended it. Nothing while it still runs; a timeout of zero looks once.
    std::optional<int> wait_for_end(std::chrono::milliseconds timeout);
    // The signal that ended the child, 0 when it exited or has not ended: tells an end by a
    // signal from an exit with status 128 + signal.
    int end_signal() const { return end_signal_; }

    std::string output() const;  // standard output so far
    std::string errors() const;  // standard error so far

private:
    TempDir streams_;  // declared first, so it goes after the child has been reaped
    pid_t pid_ = -1;
    std::optional<int> status_;
    int end_signal_ = 0;
};

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs binary with args in workdir (the current folder when empty), with the variables of
// environment set on top of the test's own, to its end and collects what it did; kills it after
// timeout.
RunResult run_binary(const std::string& binary, const std::vector<std::string>& args,
                     const std::filesystem::path& workdir = {},
                     std::chrono::seconds timeout = std::chrono::seconds(120),
                     const Environment& environment = {});
