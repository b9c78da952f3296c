// SIGTSTP and SIGCONT while the terminal host holds the terminal. The handlers only note which
// came and wake the host's wait through a pipe; the host gives the terminal back and stops, or
// takes it again, at its next look, outside the handler.
#pragma once

enum class SuspendRequest {
    none,
    stop,        // SIGTSTP came: give the terminal back and stop
    take_again,  // only SIGCONT came (after a SIGSTOP): take the terminal again
};

// Catches SIGTSTP and SIGCONT from now on; true when a SIGTSTP is to stop the run. A SIGTSTP
// that was ignored when the program started stays ignored, as a shell without job control wants
// it; without a pipe (no descriptors left) neither is caught.
bool catch_suspend_signals();
// Puts back the handlers there were before.
void release_suspend_signals();
// Readable once one of the signals came, for the host's wait; -1 while they are not caught.
int suspend_wake_fd();
// Whether a SIGTSTP came that was not yet taken: a write the terminal does not take gives up.
bool stop_pending();
// What came since the last call: stop when SIGTSTP came, whatever else did.
SuspendRequest take_suspend_request();
// Stops the process as SIGTSTP does by default; returns once it is continued (at once in a
// process group the system does not stop, one no shell would continue).
void stop_until_continued();
