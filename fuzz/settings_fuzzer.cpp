// The settings screen driven by arbitrary keys over an arbitrary tavik.cfg and language file:
// whatever it leaves in tavik.cfg must load again. The input is two little-endian lengths, the
// configuration and the language file of those lengths, then the keys, one a byte.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/run_settings.h"
#include "tavik/config/effect_table.h"
#include "tavik/config/language.h"
#include "tavik/settings/settings_screen.h"
#include "tavik/state/player_state.h"

namespace {

// Mostly the keys the screen acts on, sometimes any other character.
ScriptedKey key_of(uint8_t byte, int64_t tick) {
    static constexpr PcKey acted_on[] = {
        pc_key::up,    pc_key::down, pc_key::left,  pc_key::right, {'+', 0}, {'-', 0},
        {'*', 0},      {'/', 0},     pc_key::space, {'S', 0},      {'s', 0}, pc_key::enter,
        pc_key::enter, {'+', 0},     {'+', 0},      {'-', 0},
    };
    PcKey key = byte < 240 ? acted_on[byte % 16] : PcKey{static_cast<uint8_t>(byte - 200), 0};
    if (byte == 239) key = pc_key::esc;
    return {tick, key.ascii, key.scan};
}

// The language file reaches the loader as the command argument; the keys arrive one a tick.
void set_options(const uint8_t* keys, size_t count) {
    RunSettings settings{.tail = {"lang.txt"}};
    for (size_t i = 0; i < count; ++i) settings.keys.push_back(key_of(keys[i], 1 + 2 * i));
    set_run_settings(std::move(settings));
}

bool loads() {
    bool loaded = false;
    run_stopping([&] {
        load_configuration();
        loaded = true;
    });
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    enter_private_folder();
    size_t config_size = std::min<size_t>(data[0] | data[1] << 8, size - 4);
    size_t language_size = std::min<size_t>(data[2] | data[3] << 8, size - 4 - config_size);
    const uint8_t* config = data + 4;
    const uint8_t* language = config + config_size;
    const uint8_t* keys = language + language_size;
    write_file("tavik.cfg", config, config_size);
    write_file("lang.txt", language, language_size);
    reset_tavik();
    set_options(keys, size - 4 - config_size - language_size);
    if (!loads()) return 0;
    bool named = false;
    run_stopping([&] {
        load_language_file();
        named = true;
    });
    if (!named) return 0;
    start_clock(true, 0, 1);
    // Enter returns to the effects; the screen opens again until the keys run out or Esc.
    run_stopping([] {
        while (run_settings_screen() == SettingsChoice::back_to_effects) {
        }
    });
    if (!loads()) abort();
    return 0;
}
