// "tavik.cfg", which fills the player's effect table and settings, and what the player derives
// from the table: the weighted list and an effect's iteration count.
#pragma once

#include <cstdint>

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
