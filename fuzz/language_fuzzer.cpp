// Loading a language file from arbitrary bytes, for a table of as many records as the first byte
// names (0 to 20).
#include "fuzz_support.h"
#include "tavik/config/effect_table.h"
#include "tavik/config/language.h"
#include "tavik/state/player_state.h"
#include "tests/support/host_args.h"

namespace {

// The file's name reaches the loader as the command argument, upper-cased as DOS gives it.
void name_language_file() {
    static bool named = false;
    if (named) return;
    set_host_args({"lang.txt"});
    named = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_private_folder();
    name_language_file();
    if (size == 0) return 0;
    player().effect_count = static_cast<int16_t>(data[0] % (max_effect_records + 1));
    write_file("lang.txt", data + 1, size - 1);
    bool loaded = false;
    run_stopping([&] {
        load_language_file();
        loaded = true;
    });
    if (!loaded) return 0;
    for (int k = 1; k <= player().effect_count; ++k)
        if (player().effect_table[k].name.size() != 20 ||
            player().effect_table[k].description.size() != 15)
            abort();
    return 0;
}
