/*
 * Builds the argument a program sees from the command tail, and ends a run by throwing ProgramEnd
 * with the exit status. An error stop stores its text in error_report before it throws, so the
 * report can still be read after the unwinding. A signal takes two steps: the handler stores its
 * number, and end_on_signal later throws from ordinary code.
 */
#include "platform/program.h"

#include <signal.h>

#include <csignal>

#include "platform/run_settings.h"
#include "platform/utf8.h"

volatile std::sig_atomic_t program_detail::pending_signal = 0;

namespace {

using program_detail::pending_signal;

std::string error_report;

// Only stores the number, since a handler may neither throw nor allocate; a later signal
// overwrites an earlier one.
void on_signal(int signal) { pending_signal = signal; }

}  // namespace

std::string_view error_text(PlatformError error) {
    switch (error) {
        case PlatformError::file_not_found:
            return "File not found";
        case PlatformError::path_not_found:
            return "Path not found";
        case PlatformError::input_past_end:
            return "Input past end of file";
        case PlatformError::illegal_function_call:
            return "Illegal function call";
        case PlatformError::subscript_out_of_range:
            return "Subscript out of range";
        case PlatformError::out_of_memory:
            return "Out of memory";
        case PlatformError::disk_full:
            return "Disk full";
    }
    return "Illegal function call";
}

namespace {

// The command tail joined, from its first non-blank up to the line end.
std::string typed_command_tail() {
    std::string tail;
    for (const std::string& part : run_settings().tail) {
        // Empty leading parts add no blank: "", "a", "b" join to "a b".
        if (!tail.empty()) tail += ' ';
        tail += part;
    }
    size_t start = tail.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    tail.erase(0, start);
    size_t line_end = tail.find_first_of("\r\n");
    if (line_end != std::string::npos) tail.erase(line_end);
    return tail;
}

}  // namespace

std::string command_argument() {
    std::string tail = typed_command_tail();
    // Only ASCII letters change; the bytes of a UTF-8 character stay as they are.
    for (char& c : tail)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return tail;
}

std::string typed_name(std::string_view name) {
    // With the tail "Deutsch.lng", the name "DEUTSCH.LNG" matches and comes back as "Deutsch.lng".
    if (!name.empty() && name == command_argument()) return typed_command_tail();
    return std::string(name);
}

void end_program() { throw ProgramEnd{0}; }

void error_stop(PlatformError error, std::string_view what) {
    error_report = std::string(error_text(error));
    if (!what.empty()) error_report += ": " + printable_text(what);
    throw ProgramEnd{1};
}

void switch_off(int status) { throw ProgramEnd{status}; }

void end_on_signal() {
    // The shell's convention for a death by signal: SIGINT, number 2, gives status 130.
    if (pending_signal != 0) switch_off(128 + pending_signal);
}

void catch_signals() {
    // Without SA_RESTART: a call blocked on a terminal or a pipe that takes nothing returns
    // with EINTR, so the run reaches its next service point and ends.
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

std::string_view last_error_report() { return error_report; }

void clear_error_report() { error_report.clear(); }
