// Everything the player keeps from effect to effect: the effect table and its settings, the
// weighted list, the screen texts, the palette bank, the pacing target, the running effect's
// record and the settings screen's highlight. One Player holds it all, reached through player().
// The shell, the configuration and the settings screen all work on it; it depends on none of
// them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tavik/state/effect_record.h"

inline constexpr int max_effect_records = 20;
inline constexpr int weighted_list_size = 1001;
inline constexpr int screen_text_count = 21;
// The 256 palette entries are used as two banks of this many colours, at bank_base 0 and at
// bank_base palette_bank_size; an effect draws in one while the other keeps the last picture's.
inline constexpr int palette_bank_size = 128;

struct Player {
    // Records 1..max_effect_records; entry 0 is unused so that record k is effect_table[k].
    std::array<EffectRecord, max_effect_records + 1> effect_table{};
    int16_t effect_count = 0;
    int16_t pause_ticks = 0;
    int16_t free_running = 0;
    std::array<int16_t, weighted_list_size> weighted_list{};
    int16_t weighted_count = 0;

    std::array<std::string, screen_text_count> screen_texts{};

    // 0 or palette_bank_size: the bank the next effect draws in.
    int16_t bank_base = 0;
    // The tick byte that ends the current frame, or no_tick_target.
    int16_t tick_target = 0;
    // The record of the effect being run, whose iteration count the effect draws.
    int16_t effect_record = 0;

    // The settings screen's highlighted cell: a record 1..N and a table column 0..4.
    int16_t selected_row = 1;
    int16_t selected_column = 1;
};

// The one state of the running player.
Player& player();
// Back to the player's state the program starts with; the machine stays as it is.
void reset_player();
// Back to the machine and the player a run of tavik starts with (reset_machine and
// reset_player): every tavik test fixture starts here.
void reset_tavik();
