#include "tavik/shell/player.h"

#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/program.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "tavik/config/effect_table.h"
#include "tavik/config/language.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/effects/effects.h"
#include "tavik/state/player_state.h"

namespace {

constexpr int16_t no_effect = -1;
constexpr double chance_steps = 20;
constexpr int text_grid_columns = 40;

// What a pass with no record uses: no chance of a clear.
const EffectRecord without_record{};

// A clear with the given chance in twentieths: a fresh palette colour, then colour 0 everywhere.
void maybe_clear(int16_t chance) {
    double u = static_cast<double>(random_unit()) * chance_steps;
    if (chance > u) {
        generate_palette(PaletteFill::one_colour);
        clear_screen();
    }
}

// An index that names no effect still watches the keys for one tick, so Space, Esc and M keep
// working when every weight is 0 or only records without an effect are weighted.
void watch_keys_for_a_tick() {
    set_tick_target(1);
    do {
        if (user_ended_effect()) return;
    } while (!tick_target_reached());
}

int16_t pick_effect() {
    if (player().weighted_count == 0) return no_effect;
    int position = random_below(player().weighted_count);
    return static_cast<int16_t>(player().weighted_list[position] - 1);
}

}  // namespace

void print_centred(int16_t row, int16_t text_index, int16_t colour) {
    const std::string& text = player().screen_texts[text_index];
    auto half = static_cast<int>(text.size() / 2);
    set_text_colour(colour);
    // A text longer than the row starts in column 1 and runs on into the next row.
    move_cursor(row, std::max(1, text_grid_columns / 2 + 1 - half));
    print_text(text, true);
}

// The start texts are drawn in the upper bank, so each one lights up as the start fill ramps it.
void show_start_screen() {
    for (int16_t row = 8; row <= 15; ++row)
        print_centred(row, static_cast<int16_t>(row + 4),
                      static_cast<int16_t>(4 * row + palette_bank_size));
}

void run_effect(int16_t index) {
    int k = index + 1;
    const EffectRecord& record =
        k >= 1 && k <= max_effect_records ? player().effect_table[k] : without_record;
    maybe_clear(record.clear_before);
    set_tick_target(player().pause_ticks);
    wait_tick_target();
    if (const EffectEntry* effect = effect_with_record(k)) {
        player().effect_record = effect->record;
        effect->run();
    } else {
        watch_keys_for_a_tick();
    }
    maybe_clear(record.clear_after);
}

void run_player() {
    if (command_argument().empty()) {
        print_text("Please run VODUVedo.riv or TAVIKeng.bat", true);
        end_program();
    }
    load_configuration();
    load_language_file();
    build_weighted_list();
    set_mode(ScreenMode::graphics_320x200);
    show_start_screen();
    generate_palette(PaletteFill::ramp);
    for (;;) {
        seed_random(clock_seconds());
        run_effect(pick_effect());
    }
}
