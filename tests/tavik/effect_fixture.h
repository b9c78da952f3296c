// The fixtures the effect unit tests share: a reset machine in 320x200 graphics and a fresh
// player state drawing in a chosen bank and, for the effects' own runs, the clock started and
// free running on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "tavik/effects/effects.h"
#include "tavik/state/player_state.h"

// The record the player's effect table gives the effect with entry run, 0 for none. Not
// constexpr: a sanitizer build cannot compare function addresses at compile time.
inline int record_of(void (*run)()) {
    for (const EffectEntry& entry : effect_list)
        if (entry.run == run) return entry.record;
    return 0;
}

// The machine reset and in 320x200 graphics, the player fresh with bank_base Bank.
template <int Bank = 128>
class EffectScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_tavik();
        set_mode(ScreenMode::graphics_320x200);
        player().bank_base = Bank;
    }

    // Pixels of any colour but 0.
    static int painted_count() {
        int count = 0;
        for (uint8_t pixel : machine.pixels) count += pixel != 0;
        return count;
    }
};

// As EffectScreenTest, with the clock started at one tick a step and free running on; the clock
// is stopped after each test. Run is the effect's entry; its record in the effect table is the
// one the effect draws its iteration count from.
template <void (*Run)(), int Bank = 128>
class EffectTest : public EffectScreenTest<Bank> {
protected:
    void SetUp() override {
        EffectScreenTest<Bank>::SetUp();
        start_clock(true, 0, 1);
        player().free_running = 1;
        player().effect_record = record_of(Run);
    }
    void TearDown() override { start_clock(false, 0, 1); }

    // The record asks for exactly n iterations: the lowest n, no random spread, scale 1.
    static void set_iterations(int16_t n) {
        EffectRecord& record = player().effect_table[record_of(Run)];
        record.iter_min = n;
        record.iter_span = 0;
        record.iter_scale = 1;
    }
    // Runs the effect with exactly n iterations.
    static void run_with_iterations(int16_t n, void (*run_effect)()) {
        set_iterations(n);
        run_effect();
    }
};
