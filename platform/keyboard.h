// The PC keyboard buffer and the console bell; the keys as the BIOS stores them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/quick_service_point.h"

// A key as the BIOS stores it in the buffer: the ASCII code and the scan code.
struct PcKey {
    uint8_t ascii = 0;  // 0 for an extended key
    uint8_t scan = 0;
    friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The keys the programs and hosts name.
namespace pc_key {
inline constexpr PcKey esc{27, 0x01};
inline constexpr PcKey enter{13, 0x1C};
inline constexpr PcKey backspace{8, 0x0E};
inline constexpr PcKey tab{9, 0x0F};
inline constexpr PcKey space{' ', 0x39};
inline constexpr PcKey comma{',', 0x33};
inline constexpr PcKey up{0, 0x48};
inline constexpr PcKey down{0, 0x50};
inline constexpr PcKey left{0, 0x4B};
inline constexpr PcKey right{0, 0x4D};
}  // namespace pc_key

// What poll_key gives for key: its character, or a NUL and the scan code of an extended key.
std::string key_text(PcKey key);

inline bool key_waiting() { return machine.key_head != machine.key_tail; }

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

// Puts a key into the keyboard buffer; a full buffer refuses it, as the BIOS does.
void push_key(uint8_t ascii, uint8_t scan);
void clear_key_buffer();

// Text typed on a keyboard (UTF-8) as keys: one per character the DOS code page has.
std::vector<PcKey> translate_text_input(std::string_view utf8);
