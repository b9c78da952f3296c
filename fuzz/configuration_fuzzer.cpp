// Loading tavik.cfg from arbitrary bytes; what loads must save and load back to the same numbers.
#include <cstdlib>

#include "fuzz_support.h"
#include "tavik/config/effect_table.h"
#include "tavik/state/player_state.h"

namespace {

struct Loaded {
    int16_t count, pause, free;
    std::array<EffectRecord, max_effect_records + 1> table;
};

Loaded current() {
    return {player().effect_count, player().pause_ticks, player().free_running,
            player().effect_table};
}

bool same_numbers(const Loaded& a, const Loaded& b) {
    if (a.count != b.count || a.pause != b.pause || a.free != b.free) return false;
    for (int k = 1; k <= a.count; ++k) {
        const EffectRecord &x = a.table[k], &y = b.table[k];
        if (x.weight != y.weight || x.clear_before != y.clear_before ||
            x.clear_after != y.clear_after || x.iter_min != y.iter_min ||
            x.iter_span != y.iter_span || x.iter_scale != y.iter_scale || x.iter_cap != y.iter_cap)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_private_folder();
    write_file("tavik.cfg", data, size);
    player().effect_table = {};
    bool loaded = false;
    run_stopping([&] {
        load_configuration();
        loaded = true;
    });
    if (!loaded) return 0;
    if (player().effect_count < 0 || player().effect_count > max_effect_records) abort();
    build_weighted_list();
    if (player().weighted_count < 0 || player().weighted_count > weighted_list_size) abort();
    for (int k = 1; k <= player().effect_count; ++k) iteration_count(k);  // any record's numbers
    Loaded first = current();
    bool again = false;
    run_stopping([&] {
        save_configuration();
        load_configuration();
        again = true;
    });
    // Every value that loads fits 16 bits, the highest count included, so a save carries it all.
    if (!again || !same_numbers(first, current())) abort();
    return 0;
}
