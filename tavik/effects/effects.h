// The effects the player runs, one row each: the effect record that configures it, its name and
// its entry. Effect index i of the weighted list runs the effect of record i + 1; an entry
// returns when its effect has ended, and on Esc it does not. An effect is its own file, a row
// here, and its lines in tavik.cfg and the language files.
#pragma once

#include <cstdint>
#include <string_view>

#include "tavik/effects/bouncing_path.h"
#include "tavik/effects/colour_bands.h"
#include "tavik/effects/column_fill.h"
#include "tavik/effects/expanding_rings.h"
#include "tavik/effects/formula_patterns.h"
#include "tavik/effects/pulsing_boxes.h"
#include "tavik/effects/rotating_rings.h"
#include "tavik/effects/shaded_discs.h"
#include "tavik/effects/voxel_cube.h"
#include "tavik/effects/wandering_boxes.h"

struct EffectEntry {
    int16_t record = 0;
    std::string_view name;
    void (*run)() = nullptr;
};

inline constexpr EffectEntry effect_list[] = {
    {1, "column_fill", run_column_fill},         {2, "voxel_cube", run_voxel_cube},
    {3, "expanding_rings", run_expanding_rings}, {4, "formula_patterns", run_formula_patterns},
    {5, "pulsing_boxes", run_pulsing_boxes},     {6, "bouncing_path", run_bouncing_path},
    {7, "colour_bands", run_colour_bands},       {8, "wandering_boxes", run_wandering_boxes},
    {9, "shaded_discs", run_shaded_discs},       {10, "rotating_rings", run_rotating_rings},
};

// The row of record k, or nullptr when no effect has that record.
constexpr const EffectEntry* effect_with_record(int k) {
    for (const EffectEntry& entry : effect_list)
        if (entry.record == k) return &entry;
    return nullptr;
}
