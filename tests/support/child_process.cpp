#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace {

// The test's own config folder, named in its environment before any test runs, removed at its
// end.
class OwnConfigHome {
public:
    OwnConfigHome() { setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1); }

private:
    TempDir folder_;
};
const OwnConfigHome own_config_home;

std::string stream_path(const TempDir& streams, int fd) {
    return (streams / (fd == STDOUT_FILENO ? "stdout" : "stderr")).string();
}

// In the child: the streams in place, then the program. Exits 126 when the folder cannot be
// entered and 127 when the program cannot be started.
[[noreturn]] void become(const std::string& binary, const std::vector<std::string>& args,
                         const std::filesystem::path& folder, const Environment& environment,
                         const std::string& out_path, const std::string& err_path) {
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    // Entered before the exec, so a relative binary path containing a slash is looked up from this
    // folder.
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execvp(binary.c_str(), argv.data());
    // _exit skips the exit handlers and stdio buffers copied from the test process, which must not
    // run or be flushed twice.
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& binary, const std::vector<std::string>& args,
                           const std::filesystem::path& folder, const Environment& environment) {
    // Everything the child needs is made before the fork, so that it only calls what is safe
    // between fork and exec (and setenv, which a test's one thread allows).
    std::string out_path = stream_path(streams_, STDOUT_FILENO);
    std::string err_path = stream_path(streams_, STDERR_FILENO);
    pid_ = fork();
    if (pid_ == 0) become(binary, args, folder, environment, out_path, err_path);
}

// Kills and reaps a child not yet waited for, so a test that returns early leaves neither a
// running process nor a zombie.
ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::send(int signal) const {
    // Once the child is reaped the system may give its pid to another process, so nothing is sent
    // then.
    if (pid_ > 0 && !status_) kill(pid_, signal);
}

std::optional<int> ChildProcess::wait_for_end(std::chrono::milliseconds timeout) {
    // A child can be reaped only once, so later calls return the recorded status; after a failed
    // fork it stays empty.
    if (status_ || pid_ <= 0) return status_;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int wait_status = 0;
    while (waitpid(pid_, &wait_status, WNOHANG) == 0) {
        // A timeout records nothing and leaves the child running, so the caller may signal it and
        // wait again.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFSIGNALED(wait_status)) {
        end_signal_ = WTERMSIG(wait_status);
        // As shells report it: SIGKILL, 9, gives 137; end_signal_ tells that from a plain exit
        // with 137.
        status_ = 128 + end_signal_;
    } else {
        status_ = WEXITSTATUS(wait_status);
    }
    return status_;
}

std::string ChildProcess::output() const {
    return read_whole_file(stream_path(streams_, STDOUT_FILENO));
}

std::string ChildProcess::errors() const {
    return read_whole_file(stream_path(streams_, STDERR_FILENO));
}

RunResult run_binary(const std::string& binary, const std::vector<std::string>& args,
                     const std::filesystem::path& workdir, std::chrono::seconds timeout,
                     const Environment& environment) {
    ChildProcess child(binary, args, workdir, environment);
    std::optional<int> status = child.wait_for_end(timeout);
    if (!status) {
        child.send(SIGKILL);
        status = child.wait_for_end(std::chrono::hours(1));
    }
    return {status.value_or(-1), child.output(), child.errors()};
}
