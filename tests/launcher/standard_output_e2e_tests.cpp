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
#include <utility>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Ended {
    int status = -1;     // exit status, or 128 + signal
    std::string errors;  // standard error
};

// vortelan run with args, standard output going to stdout_fd and standard error to
// stderr_fd, or to a file read back into Ended::errors when stderr_fd is -1.
Ended run_vortelan(std::vector<std::string> args, int stdout_fd, const TempDir& folder,
                   int stderr_fd = -1) {
    fs::path err = folder / "err";
    args.insert(args.begin(), VORTELAN_BINARY);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
    if (stderr_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderr_fd, STDERR_FILENO);
    else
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
    if (stderr_fd < 0) ended.errors = read_whole_file(err);
    return ended;
}

// vortelan ended by a key, its two lines to standard output, which is stdout_fd.
Ended run_vortelan_into(int stdout_fd, const TempDir& folder) {
    return run_vortelan({"--display=none", "--clock=virtual", "--keys=10:x",
                         "--snapshot=" + (folder / "end.png").string()},
                        stdout_fd, folder);
}

// A write end whose reads go nowhere: /dev/full, or a pipe whose reader has gone.
int lost_output(const std::string& what) {
    if (what == "/dev/full") return open("/dev/full", O_WRONLY);
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0) return -1;
    close(fds[0]);
    return fds[1];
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
        int fd = lost_output(c.what);
        ASSERT_GE(fd, 0);
        Ended ended = run_vortelan_into(fd, folder);
        close(fd);
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(ended.errors, std::string("vortelan: cannot write the text screen to standard "
                                            "output: ") +
                                    c.reason + "\n");
        EXPECT_TRUE(fs::exists(folder / "end.png"));  // the end's files were written first
    }
}

// --help and --version print only what was asked for: text that cannot reach standard output
// is a failure with its reason, not a success.
TEST(StandardOutput, ThatCannotTakeTheHelpOrVersionFailsWithTheReason) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    for (const char* output : {"/dev/full", "a pipe nobody reads"})
        for (auto [option, what] :
             {std::pair{"--help", "the help"}, std::pair{"--version", "the version"}}) {
            SCOPED_TRACE(std::string(option) + " into " + output);
            TempDir folder;
            int fd = lost_output(output);
            ASSERT_GE(fd, 0);
            Ended ended = run_vortelan({option}, fd, folder);
            close(fd);
            EXPECT_EQ(ended.status, 1);
            std::string reason =
                std::string(output) == "/dev/full" ? "No space left on device" : "Broken pipe";
            EXPECT_EQ(ended.errors, std::string("vortelan: cannot write ") + what +
                                        " to standard output: " + reason + "\n");
        }
}

// A bad option is status 2 even where its message cannot be read (`--bogus 2>&1 | true`).
TEST(StandardOutput, ABadOptionWhoseMessageIsLostStillEndsWithStatusTwo) {
    if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    TempDir folder;
    int fd = lost_output("a pipe nobody reads");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(run_vortelan({"--bogus"}, fd, folder, fd).status, 2);
    close(fd);
}

}  // namespace
