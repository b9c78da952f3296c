#include "platform/clock.h"

#include "platform/machine.h"
#include "platform/service_point.h"

namespace {

// One read of the clock by the program: virtual time moves on; the real clock keeps the same
// timeline, sleeping to the next tick boundary (woken by input) only when the program spins.
int64_t read_counter() {
    ++machine.clock_reads;
    if (clock_is_virtual()) {
        advance_idle_time();
        service_point();
        tick_point(ticks_since_start());
        return virtual_tick_count() % ticks_per_day;
    }
    Steady::time_point now = Steady::now();
    service_point(now);
    int64_t tick = tick_counter(now);
    if (note_clock_read(tick)) {
        // To the end of the tick this read found, not of the tick at some later moment: a
        // process held up before it sleeps (a loaded machine) wakes on the tick it waits for.
        wait_for_input_until(moment_of_tick(ticks_since_start(now) + 1));
        now = Steady::now();
        service_point(now);
        int64_t before = tick;
        tick = tick_counter(now);
        if (tick != before) note_clock_read(tick);
    }
    tick_point(ticks_since_start(now));
    return tick;
}

}  // namespace

int tick_byte() { return static_cast<int>(read_counter() & 0xFF); }

float clock_seconds() {
    int64_t hundredths = hundredths_from_ticks(read_counter());
    return static_cast<float>(hundredths / 100.0);
}
