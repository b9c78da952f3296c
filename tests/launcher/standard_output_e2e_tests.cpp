// The text screen a program leaves is what its user ran it to see: standard output that cannot
// take it (a full device, a pipe nobody reads) fails the run with a reason, after the end's
// files are written, and never passes for success or ends the program by SIGPIPE.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Ended {
    int status = -1;     // exit status, or 128 + signal
    std::string errors;  // standard error
};

// vortelan ended by a key, its two lines to standard output, which is stdout_fd.
Ended run_vortelan_into(int stdout_fd, const TempDir& folder) {
    fs::path err = folder / "err";
    std::string snapshot = "--snapshot=" + (folder / "end.png").string();
    std::vector<std::string> args = {VORTELAN_BINARY, "--display=none", "--clock=virtual",
                                     "--keys=10:x", snapshot};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, VORTELAN_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Ended ended;
    if (spawned != 0) return ended;
    int raw = 0;
    waitpid(pid, &raw, 0);
    ended.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    ended.errors = read_whole_file(err);
    return ended;
}

TEST(StandardOutput, ThatCannotTakeTheTextScreenFailsTheRun) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    struct Case {
        const char* what;
        const char* reason;
    };
    for (Case c : {Case{"/dev/full", "No space left on device"},
                   Case{"a pipe nobody reads", "Broken pipe"}}) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        int fds[2] = {-1, -1};
        if (std::string(c.what) == "/dev/full") {
            fds[1] = open("/dev/full", O_WRONLY);
        } else {
            ASSERT_EQ(pipe(fds), 0);
            close(fds[0]);
        }
        ASSERT_GE(fds[1], 0);
        Ended ended = run_vortelan_into(fds[1], folder);
        close(fds[1]);
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(ended.errors, std::string("vortelan: cannot write the text screen to standard "
                                            "output: ") +
                                    c.reason + "\n");
        EXPECT_TRUE(fs::exists(folder / "end.png"));  // the end's files were written first
    }
}

}  // namespace
