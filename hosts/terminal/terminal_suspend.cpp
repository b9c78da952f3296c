#include "hosts/terminal/terminal_suspend.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// Each signal writes its number, one byte, into the pipe: what came is read from there, so that
// none is lost between a look and the next. The flag only lets a stalled write give up.
volatile std::sig_atomic_t stop_asked = 0;
int wake_pipe[2] = {-1, -1};
bool stopping_caught = false;
struct sigaction stop_before {};
struct sigaction continue_before {};

// Async-signal-safe: a store and a write that never blocks.
void on_suspend_signal(int signal) {
    int saved_errno = errno;
    if (signal == SIGTSTP) stop_asked = 1;
    char byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t written = ::write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

// SA_RESTART: a read or write elsewhere in the program goes on after the handler; the host's
// wait is woken by the pipe.
void catch_signal(int signal, struct sigaction* before) {
    struct sigaction action {};
    action.sa_handler = on_suspend_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, before);
}

}  // namespace

bool catch_suspend_signals() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    stop_asked = 0;
    struct sigaction current {};
    sigaction(SIGTSTP, nullptr, &current);
    stopping_caught = current.sa_handler != SIG_IGN;
    if (stopping_caught) catch_signal(SIGTSTP, &stop_before);
    catch_signal(SIGCONT, &continue_before);
    return stopping_caught;
}

void release_suspend_signals() {
    if (wake_pipe[0] < 0) return;
    if (stopping_caught) sigaction(SIGTSTP, &stop_before, nullptr);
    sigaction(SIGCONT, &continue_before, nullptr);
    stopping_caught = false;
    for (int& fd : wake_pipe) {
        ::close(fd);
        fd = -1;
    }
}

int suspend_wake_fd() { return wake_pipe[0]; }

bool stop_pending() { return stop_asked != 0; }

SuspendRequest take_suspend_request() {
    if (wake_pipe[0] < 0) return SuspendRequest::none;
    stop_asked = 0;
    SuspendRequest request = SuspendRequest::none;
    char bytes[64];
    ssize_t count;
    while ((count = ::read(wake_pipe[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            if (bytes[i] == SIGTSTP)
                request = SuspendRequest::stop;
            else if (request == SuspendRequest::none)
                request = SuspendRequest::take_again;
    return request;
}

void stop_until_continued() {
    struct sigaction stop_default {};
    stop_default.sa_handler = SIG_DFL;
    sigemptyset(&stop_default.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop_default, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}
