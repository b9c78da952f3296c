// The service point as the programs' loops make it, inline: headless on the virtual clock, one
// within the tick of the last full one has nothing to do, and finds so with two compares.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/program.h"

// A service point at this moment, in full; the wall clock is read only when the real clock or a
// host needs it.
void full_service_point();

namespace service_detail {
// The virtual tick the last full service point ran at, headless on the virtual clock; -1 when
// the next one must run in full.
inline int64_t serviced_tick = -1;
}  // namespace service_detail

// A service point at this moment. Headless on the virtual clock all it does is due at a new tick
// (a scripted key, the run-ticks end, a recording frame) or on a signal, so within the tick of
// the last full one it is two compares.
inline void service_point() {
    if (virtual_tick_count() == service_detail::serviced_tick && !signal_pending()) return;
    full_service_point();
}
// The next service point runs in full: what it looks at changed (the clock started again, new
// host options, another host or capture).
inline void renew_service_point() { service_detail::serviced_tick = -1; }
