// The effect table, the program-wide settings and the weighted list, and "tavik.cfg" that holds them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct EffectRecord {
    std::string name = std::string(20, ' ');        // exactly 20 characters
    int16_t weight = 0;
    int16_t clear_before = 0;                       // twentieths
    int16_t clear_after = 0;
    std::string description = std::string(15, ' ');  // exactly 15 characters
    int16_t iter_min = 0;                           // -1: the effect takes no iteration count
    int16_t iter_span = 0;                          // highest base count minus iter_min
    int16_t iter_scale = 0;
    int16_t iter_cap = 0;
};

inline constexpr int max_effect_records = 20;
inline constexpr int weighted_list_size = 1001;

// Records 1..max_effect_records; entry 0 is unused so that record k is effect_table[k].
extern std::array<EffectRecord, max_effect_records + 1> effect_table;
extern int16_t effect_count;
extern int16_t pause_ticks;
extern int16_t free_running;
extern std::array<int16_t, weighted_list_size> weighted_list;
extern int16_t weighted_count;

void load_configuration();
void save_configuration();
void write_config_number(int16_t value, bool last);
void build_weighted_list();
int16_t iteration_count(int k);
