// An effect record, the sizes of the effect table and the weighted list, and "tavik.cfg" that
// fills the player's table and settings.
#pragma once

#include <cstdint>
#include <string>

struct EffectRecord {
    std::string name = std::string(20, ' ');  // exactly 20 characters
    int16_t weight = 0;
    int16_t clear_before = 0;  // twentieths
    int16_t clear_after = 0;
    std::string description = std::string(15, ' ');  // exactly 15 characters
    int16_t iter_min = 0;                            // -1: the effect takes no iteration count
    int16_t iter_span = 0;                           // highest base count minus iter_min
    int16_t iter_scale = 0;
    int16_t iter_cap = 0;
};

inline constexpr int max_effect_records = 20;
inline constexpr int weighted_list_size = 1001;

// Each effect's record in the effect table: the effect of index i has record i + 1.
enum EffectRecordNumber : int {
    column_fill_record = 1,
    voxel_cube_record,
    expanding_rings_record,
    formula_patterns_record,
    pulsing_boxes_record,
    bouncing_path_record,
    colour_bands_record,
    wandering_boxes_record,
    shaded_discs_record,
    rotating_rings_record,
};

void load_configuration();
// The sum of the positive weights of the table's records, which the loader refuses above
// weighted_list_size.
long positive_weight_sum();
void save_configuration();
void write_config_number(int16_t value, bool last);
void build_weighted_list();
int16_t iteration_count(int k);
