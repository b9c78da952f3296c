// "tavik.cfg", which fills the player's effect table and settings, and what the player derives
// from the table: the weighted list and an effect's iteration count.
#pragma once

#include <cstdint>

void load_configuration();
// The sum of the positive weights of the table's records, which the loader refuses above
// weighted_list_size.
long positive_weight_sum();
void save_configuration();
void write_config_number(int16_t value, bool last);
void build_weighted_list();
int16_t iteration_count(int k);
