// The command line, the end of a program and the error stop.
#pragma once

#include <csignal>
#include <string>
#include <string_view>

// The platform's texts for a failing call.
enum class PlatformError {
    file_not_found,
    path_not_found,
    input_past_end,
    illegal_function_call,
    subscript_out_of_range,
    out_of_memory,
    disk_full,
};

std::string_view error_text(PlatformError error);

// The command tail: leading blanks skipped, a-z turned to A-Z; "" when there is none.
std::string command_argument();
// A file name as the user typed it: the command argument's own spelling for the command
// argument, any other name as it is. Reports show names this way.
std::string typed_name(std::string_view name);

// Ends the program; the display returns to the mode the program started in.
[[noreturn]] void end_program();
// Stops the program with the error report "PROGRAM: TEXT: what" and exit status 1; what is
// shown with its control characters escaped (printable_text).
[[noreturn]] void error_stop(PlatformError error, std::string_view what = {});

struct ProgramInfo {
    const char* name;     // "tavik"
    const char* usage;    // the argument part of the usage line, e.g. "LANGUAGE-FILE"
    const char* summary;  // one line for --help
    void (*entry)();      // the program itself; never returns normally
    // The file the program keeps its settings in, in the current folder, e.g. "tavik.cfg";
    // nullptr for none. When set, --settings chooses that folder, an installed copy under
    // share/NAME/ seeds it, and the command tail is a file name relative to the start folder.
    const char* settings_file = nullptr;
    // A data file the command tail may name, e.g. "english.txt": a run that ends without a
    // tail says how to start the program with it. nullptr for none.
    const char* data_argument = nullptr;
    // The program's own keys, as --help lists them; nullptr for none.
    const char* keys = nullptr;
    // The program's own state set aside while a step back replays the run from its start (and
    // the state of a program that has not started in its place), and put back after. nullptr
    // for a program whose runs cannot be replayed to the same pictures: a step back then says
    // that it cannot.
    void (*set_state_aside)() = nullptr;
    void (*put_state_back)() = nullptr;
};

// Thrown only by the platform and caught only where a run starts: every end unwinds to main so
// that hosts close and files are written on every exit path.
struct ProgramEnd {
    int status = 0;
};

// Ends the run at once as if the machine were switched off (window closed, --run-ticks, a
// signal): exit status 0 unless given, files of the end are written.
[[noreturn]] void switch_off(int status = 0);
namespace program_detail {
// The signal that came, 0 for none; set by the handler catch_signals installs.
extern volatile std::sig_atomic_t pending_signal;
}  // namespace program_detail

// Whether SIGINT, SIGTERM or SIGHUP came, so that the next service point ends the run.
inline bool signal_pending() { return program_detail::pending_signal != 0; }
// Ends the run if SIGINT, SIGTERM or SIGHUP came; for a host that holds the program between
// service points.
void end_on_signal();
// From now on SIGINT, SIGTERM and SIGHUP end the run at its next service point.
void catch_signals();
// The error report of the last error stop, without the program's name; "" when there was none.
std::string_view last_error_report();
void clear_error_report();
