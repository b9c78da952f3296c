// The BIOS keyboard buffer: a ring of 16 slots in the machine, one always free, so it holds 15
// keys. Plain state: nothing here waits, shows or reads the clock.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/pc_key.h"

inline bool key_waiting() { return machine.key_head != machine.key_tail; }

// Puts a key into the keyboard buffer; a full buffer refuses it, as the BIOS does.
void push_key(uint8_t ascii, uint8_t scan);
void clear_key_buffer();
// Takes the oldest key out of the buffer; only when one is waiting.
PcKey take_key();
