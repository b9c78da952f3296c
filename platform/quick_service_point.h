// What the inline service point keeps: the virtual tick the last full one ran at, when the host
// is one the core need not look at (no keys, no wall clock). Plain state, so the clock and the
// options can renew it without calling up into the service point.
#pragma once

#include <cstdint>

namespace service_detail {
// The virtual tick the last full service point ran at with such a host on the virtual clock; -1
// when the next one must run in full.
inline int64_t serviced_tick = -1;
}  // namespace service_detail

// The next service point runs in full: what it looks at changed (the clock started again, new
// host options, another host or capture).
inline void renew_service_point() { service_detail::serviced_tick = -1; }
