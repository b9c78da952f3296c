#include <gtest/gtest.h>

#include <cstdint>

#include "platform/random.h"

namespace {

float from_state(uint32_t state) { return static_cast<float>(state / 16777216.0); }

TEST(RandomTest, FirstValuesFromTheStartingState) {
    reset_random();
    EXPECT_NEAR(random_unit(), 0.7055475, 5e-8);
    EXPECT_NEAR(random_unit(), 0.5334240, 5e-8);
    EXPECT_NEAR(random_unit(), 0.5795186, 5e-8);
}

// The seed replaces bits 8..23 and keeps bits 0..7, seen in the value drawn after it.
TEST(RandomTest, SeedReplacesTheMiddleBitsAndKeepsTheLowByte) {
    struct Case {
        int draws_before;
        double seed;
        uint32_t next_state;
    };
    const Case cases[] = {
        {0, 0.0, 0xC39EC3},       // state 0x000000: only the increment
        {0, 12345.67, 0x6347C3},  // state 0x5C1D00
        {1, 0.0, 0xAE687A},       // state 0x0000C3: low byte of 0xB49EC3 kept
        {1, 12345.67, 0x4E117A},  // state 0x5C1DC3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        reset_random();
        for (int i = 0; i < c.draws_before; ++i) random_unit();
        seed_random(c.seed);
        EXPECT_EQ(random_unit(), from_state(c.next_state));
    }
}

}  // namespace
