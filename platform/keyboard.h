// The keyboard as a program reads it, and the console bell. Each call here is a service point,
// as a clock read is (clock.h): it may show a picture, deliver keys, sleep, or end the run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/key_buffer.h"
#include "platform/machine.h"
#include "platform/pc_key.h"
#include "platform/service_point.h"

namespace keyboard_detail {

// What the previous poll saw, to tell an idle key loop from one that works between polls: a
// loop that reads the clock between polls is timed by its reads alone.
inline bool idle_since_last_poll() {
    uint64_t work = machine.draw_calls + machine.random_draws + machine.clock_reads;
    bool idle = work == machine.work_at_last_poll;
    machine.work_at_last_poll = work;
    return idle;
}

// The rest of a poll that finds a key waiting, or that is idle.
std::string take_key_or_idle();

}  // namespace keyboard_detail

// "" when no key waits; else one character, or a NUL and the scan code of an extended key.
// An idle poll (nothing drawn, no clock read since the last) when no key can ever come (the host
// delivers none and no scripted key is still to arrive) ends the run as switch_off does. The
// common poll, of a loop that works between polls with no key waiting, is inline.
inline std::string poll_key() {
    service_point();
    bool idle = keyboard_detail::idle_since_last_poll();
    if (key_waiting() || idle) return keyboard_detail::take_key_or_idle();
    machine.idle_polls_since = -1;
    return {};
}
// Waits for a key press; the key stays in the buffer. Ends the run as poll_key does when no key
// can ever come.
void wait_key();
void beep();
