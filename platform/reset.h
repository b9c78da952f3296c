// The start of a run, above every other service: it switches the mode.
//
// The core keeps its state in file-level globals, one or two to a unit, each reached only
// through its unit's calls:
//   machine          (machine.cpp)        the PC: the screen, palette, text, cursor, key buffer,
//                                         random state and the counts the idle rules read
//   change_record    (changes.cpp)        what drawing changed, by generation; never reset, as
//                                         generations only grow and a consumer's cursor outlives
//                                         a reset
//   clock_state      (clock_state.cpp)    the clock's start, timeline, pause, speed and the spin
//                                         rule's bookkeeping; with clock_detail::is_virtual and
//                                         virtual_whole_ticks (clock_state.h), its quick copy;
//                                         set by start_clock
//   host_state       (service_point.cpp)  the host the machine is shown on and what the core
//                                         keeps of it (the last show, freezing and steps, the
//                                         keys delivered, the capture calls, a recording the
//                                         host key started); set by start_host and close_host;
//                                         with host_state_aside and clock_state_aside, the
//                                         run's while a step back replays it, and replay_hook,
//                                         set by the launcher
//   service_detail::tick_begun (service_point.h)  the tick of the last tick point
//   service_detail::serviced_tick (quick_service_point.h)  the tick of the last full service
//                                         point, for the quick one
//   channels, file_replaced_hook (file_channels.cpp)  the open DOS files, and what closing a
//                                         saved one tells the host
//   error_report, program_detail::pending_signal (program.cpp)  the report of the error that
//                                         stopped the run; the signal caught, not yet acted on
//   current_settings (run_settings.cpp)   the run's settings from the command line, until
//                                         set_run_settings replaces them
// Beside the core: capture's recorder, the record settings and capture_detail::last_error
// (capture/), tavik's player (player_state.cpp, reset_tavik) and vortelan's sieve (sieve.cpp,
// reset_vortelan, with sieve_aside for a replay).
#pragma once

// Back to the machine a program starts on: text mode, empty key buffer, the random generator's
// starting state, every file closed, no error report. The run's settings (run_settings.h), the
// clock and the host stay as they were set. Every test fixture starts here, or at its program's
// reset, which calls this one.
void reset_machine();
