// The fixtures the effect unit tests share: a reset machine in 320x200 graphics with a chosen
// bank_base and, for the effects' own runs, the clock started and free running on, with one
// effect record and free_running put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/shell/palette.h"

// Bank argument: leave bank_base as the previous test left it.
constexpr int keep_bank = -1;
// Record argument: the tests change no effect record, so none is saved.
constexpr int no_record = -1;

// The machine reset and in 320x200 graphics, bank_base set to Bank.
template <int Bank = 128>
class EffectScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        set_mode(ScreenMode::graphics_320x200);
        set_bank();
    }

    static void set_bank() {
        if constexpr (Bank != keep_bank) bank_base = Bank;
    }

    // Pixels of any colour but 0.
    static int painted_count() {
        int count = 0;
        for (uint8_t pixel : machine.pixels) count += pixel != 0;
        return count;
    }
};

// As EffectScreenTest, with the clock started at one tick a step and free running on; effect
// record Record and free_running are put back and the clock stopped after each test.
template <int Record, int Bank = 128>
class EffectTest : public EffectScreenTest<Bank> {
protected:
    void SetUp() override {
        if constexpr (Record != no_record) saved_record_ = effect_table[Record];
        saved_free_running_ = free_running;
        reset_machine();
        set_mode(ScreenMode::graphics_320x200);
        start_clock(true, 0, 1);
        free_running = 1;
        this->set_bank();
    }
    void TearDown() override {
        if constexpr (Record != no_record) effect_table[Record] = saved_record_;
        free_running = saved_free_running_;
        start_clock(false, 0, 1);
    }

    // The record asks for exactly n iterations: the lowest n, no random spread, scale 1.
    static void set_iterations(int16_t n) {
        static_assert(Record != no_record, "set_iterations needs an effect record");
        effect_table[Record].iter_min = n;
        effect_table[Record].iter_span = 0;
        effect_table[Record].iter_scale = 1;
    }
    // Runs the effect with exactly n iterations.
    static void run_with_iterations(int16_t n, void (*run_effect)()) {
        set_iterations(n);
        run_effect();
    }

private:
    EffectRecord saved_record_;
    int16_t saved_free_running_ = 0;
};
