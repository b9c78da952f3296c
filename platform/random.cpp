/*
 * Steps the generator's state held in machine, which seeding changes in part and a reset puts back
 * whole.
 */
#include "platform/random.h"

#include <cstdint>
#include <cstring>

#include "platform/machine.h"

namespace {

constexpr uint32_t state_mask = 0xFFFFFF;

}  // namespace

float random_unit() {
    ++machine.random_draws;
    uint32_t& state = machine.random_state;
    state = static_cast<uint32_t>((uint64_t{state} * 16598013u + 12820163u) & state_mask);
    // A float holds 24 bits exactly, so even the largest state, 16777215, stays below 1.
    return static_cast<float>(state / 16777216.0);
}

void seed_random(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    uint32_t mixed = static_cast<uint32_t>((bits >> 48) ^ (bits >> 32)) & 0xFFFF;
    // The kept low byte makes the sequence after seeding depend on earlier draws too.
    machine.random_state = (mixed << 8) | (machine.random_state & 0xFF);
}

void reset_random() { machine.random_state = starting_random_state; }
