// What the platform's parts and the hosts share behind the programs' backs: the key buffer's
// input side, the service points, and the ways a run ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Thrown only by the platform and caught only in run_program: every end unwinds to main so that
// hosts close and files are written on every exit path.
struct ProgramEnd {
    int status = 0;
};

// Back to the machine a program starts on: text mode, empty key buffer, the random generator's
// starting state, no scripted key delivered yet. Tests call it before each case.
void reset_machine();
// The error report of the last error stop, without the program's name.
std::string_view last_error_report();

// The entry of folder that is named entry, as DOS finds it: the exact name when it exists, else
// the first (in sorted order) that differs only in case; nothing when there is neither.
std::optional<std::string> find_dos_entry(const std::string& folder, std::string_view entry);

// Puts a key into the keyboard buffer; a full buffer refuses it, as the BIOS does.
void push_key(uint8_t ascii, uint8_t scan);
void clear_key_buffer();
bool key_waiting();

// Service point: scripted keys that are due enter the buffer, the run-ticks limit is checked,
// the host shows the screen and pumps its input.
void service_point();
// Ends the run if SIGINT, SIGTERM or SIGHUP came; for a host that holds the program between
// service points (a frozen machine).
void end_on_signal();

// Ends the run at once as if the machine were switched off (window closed, --run-ticks, a
// signal): exit status 0 unless given, files of the end are written.
[[noreturn]] void switch_off(int status = 0);

// The clock's side of the service points.
void start_clock(bool virtual_clock, double start_seconds, double speed);
int64_t ticks_since_start();
// The virtual clock moves on by 1/16 of a tick; the real clock does nothing.
void advance_idle_time();
bool clock_is_virtual();
// Microseconds until the real tick counter next changes.
int64_t microseconds_to_next_tick();
// The real clock held where it is (a frozen machine) or let go on from there: no tick is lost
// or gained across the pause.
void set_clock_paused(bool paused);
// The real clock's rate as a multiple of the PC's, changed from this moment on without a jump.
void set_clock_speed(double speed);
double clock_speed();
// Count random draws and clock reads, so an idle key poll can tell a busy loop from a waiting one.
extern uint64_t random_draws;
extern uint64_t clock_reads;
