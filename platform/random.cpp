#include "platform/random.h"

#include <cstdint>
#include <cstring>

#include "platform/service.h"

uint64_t random_draws = 0;

namespace {

constexpr uint32_t state_mask = 0xFFFFFF;
constexpr uint32_t starting_state = 327680;
uint32_t state = starting_state;

}  // namespace

float random_unit() {
    ++random_draws;
    state = static_cast<uint32_t>((uint64_t{state} * 16598013u + 12820163u) & state_mask);
    return static_cast<float>(state / 16777216.0);
}

void seed_random(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    uint32_t mixed = static_cast<uint32_t>((bits >> 48) ^ (bits >> 32)) & 0xFFFF;
    state = (mixed << 8) | (state & 0xFF);
}

void reset_random() { state = starting_state; }
