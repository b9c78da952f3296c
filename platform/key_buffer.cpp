/*
 * Packs each key into one 16-bit word, scan code in the high byte, in a ring the machine holds.
 */
#include "platform/key_buffer.h"

namespace {

constexpr int key_slot_count = static_cast<int>(Machine{}.key_slots.size());

}  // namespace

void push_key(uint8_t ascii, uint8_t scan) {
    int next = (machine.key_tail + 1) % key_slot_count;
    // With head 0 and tail 15 the next index is 0, so the key is dropped: equal indexes mean
    // empty.
    if (next == machine.key_head) return;
    machine.key_slots[machine.key_tail] = static_cast<uint16_t>(ascii | scan << 8);
    machine.key_tail = next;
}

void clear_key_buffer() { machine.key_head = machine.key_tail = 0; }

PcKey take_key() {
    uint16_t key = machine.key_slots[machine.key_head];
    machine.key_head = (machine.key_head + 1) % key_slot_count;
    return {static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(key >> 8)};
}
