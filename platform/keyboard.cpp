#include "platform/keyboard.h"

#include "platform/pacing_constants.h"
#include "platform/program.h"
#include "platform/run_settings.h"

namespace {

// True when no key can ever come: no host input and no scripted key still to arrive.
bool no_key_can_come() {
    if (host_delivers_keys()) return false;
    const auto& keys = run_settings().keys;
    return keys.empty() || keys.back().tick < ticks_since_start();
}

// Notes an idle poll; the ticks idle polls have gone on for, this one included.
int64_t note_idle_poll() {
    int64_t now = ticks_since_start();
    if (machine.idle_polls_since < 0) machine.idle_polls_since = now;
    return now - machine.idle_polls_since;
}

}  // namespace

std::string keyboard_detail::take_key_or_idle() {
    if (key_waiting()) {
        machine.idle_polls_since = -1;
        return key_text(take_key());
    }
    int64_t idle_ticks = note_idle_poll();
    // A key loop that no key can ever end would spin for ever (the settings screen, headless).
    if (idle_ticks >= idle_loop_ticks && no_key_can_come()) switch_off();
    if (clock_is_virtual())
        advance_idle_time();
    else if (idle_ticks >= still_screen_ticks)
        wait_for_input_while_idle();
    else
        wait_for_input(microseconds_to_next_sixteenth());
    tick_point(ticks_since_start());
    return "";
}

void wait_key() {
    service_point();
    while (!key_waiting()) {
        if (no_key_can_come()) switch_off();
        if (clock_is_virtual())
            advance_idle_time();
        else
            wait_for_input_while_idle();
        service_point();
        tick_point(ticks_since_start());
    }
}

void beep() {
    service_point();
    host_beep();
}
