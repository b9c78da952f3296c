#include "platform/keyboard.h"

#include <array>

#include "platform/host/host.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/service.h"

namespace {

// The BIOS ring: 16 slots, one always free, so it holds 15 keys.
struct KeyBuffer {
    std::array<uint16_t, 16> slots{};
    int head = 0;
    int tail = 0;
};

KeyBuffer buffer;

// What the previous poll saw, to tell an idle key loop from one that works between polls: a loop
// that reads the clock between polls is timed by its reads alone.
uint64_t writes_at_last_poll = 0;
uint64_t draws_at_last_poll = 0;
uint64_t reads_at_last_poll = 0;

bool idle_since_last_poll() {
    bool idle = machine.screen_writes == writes_at_last_poll &&
                random_draws == draws_at_last_poll && clock_reads == reads_at_last_poll;
    writes_at_last_poll = machine.screen_writes;
    draws_at_last_poll = random_draws;
    reads_at_last_poll = clock_reads;
    return idle;
}

std::string take_key() {
    uint16_t key = buffer.slots[buffer.head];
    buffer.head = (buffer.head + 1) % static_cast<int>(buffer.slots.size());
    auto ascii = static_cast<char>(key & 0xFF);
    if (ascii != 0) return std::string(1, ascii);
    return std::string{'\0', static_cast<char>(key >> 8)};
}

// True when no key can ever come: no host input and no scripted key still to arrive.
bool no_key_can_come() {
    if (host().delivers_keys()) return false;
    const auto& keys = host_options().keys;
    return keys.empty() || keys.back().tick < ticks_since_start();
}

}  // namespace

void push_key(uint8_t ascii, uint8_t scan) {
    int next = (buffer.tail + 1) % static_cast<int>(buffer.slots.size());
    if (next == buffer.head) return;
    buffer.slots[buffer.tail] = static_cast<uint16_t>(ascii | scan << 8);
    buffer.tail = next;
}

void clear_key_buffer() { buffer.head = buffer.tail = 0; }

bool key_waiting() { return buffer.head != buffer.tail; }

std::string poll_key() {
    service_point();
    if (key_waiting()) {
        idle_since_last_poll();
        return take_key();
    }
    if (idle_since_last_poll()) {
        if (clock_is_virtual()) advance_idle_time();
        else host().wait_input(2000);
    }
    return "";
}

void wait_key() {
    service_point();
    while (!key_waiting()) {
        if (no_key_can_come()) switch_off();
        if (clock_is_virtual()) advance_idle_time();
        else host().wait_input(20000);
        service_point();
    }
}

void beep() {
    service_point();
    host().beep();
}
