// One record of the effect table: what the configuration file and the language file say about
// one effect, and the fixed widths of its name and description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The name and description are always exactly this long: the language file's texts are cut or
// padded to fit, and the settings screen's table columns line up on them.
inline constexpr std::size_t effect_name_width = 20;
inline constexpr std::size_t effect_description_width = 15;

struct EffectRecord {
    std::string name = std::string(effect_name_width, ' ');
    int16_t weight = 0;
    int16_t clear_before = 0;  // twentieths
    int16_t clear_after = 0;
    std::string description = std::string(effect_description_width, ' ');
    int16_t iter_min = 0;   // -1: the effect takes no iteration count
    int16_t iter_span = 0;  // highest base count minus iter_min
    int16_t iter_scale = 0;
    int16_t iter_cap = 0;
};
