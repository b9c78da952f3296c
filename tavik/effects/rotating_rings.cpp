// Turns the picture left on the screen into a swirl: each of 99 nested one-pixel rings moves one
// position counter-clockwise a pass, so the shorter inner rings turn faster.
#include "tavik/effects/rotating_rings.h"

#include <vector>

#include "platform/block_batch.h"
#include "platform/pixels.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/state/player_state.h"

namespace {

constexpr int innermost_ring = 98;
constexpr int strip_words = 201;

// No strip reads a pixel that an earlier strip of the same ring has rewritten; the two corners
// that the strips overwrite are saved first and plotted one place on.
void turn_ring(int m, std::span<int16_t> strip, PixelBatch& pixels, BlockBatch& blocks) {
    const int left = m, top = m, right = 319 - m, bottom = 199 - m;
    const int top_left = pixels.read(left, top);
    const int bottom_right = pixels.read(right, bottom);
    blocks.copy(left + 1, top, right, top, strip);
    blocks.paste(left, top, strip, PasteAction::copy);
    blocks.copy(left, bottom, right - 1, bottom, strip);
    blocks.paste(left + 1, bottom, strip, PasteAction::copy);
    blocks.copy(left, top + 1, left, bottom - 1, strip);
    blocks.paste(left, top + 2, strip, PasteAction::copy);
    blocks.copy(right, top + 1, right, bottom - 1, strip);
    blocks.paste(right, top, strip, PasteAction::copy);
    pixels.plot(left, top + 1, top_left);
    pixels.plot(right, bottom - 1, bottom_right);
}

}  // namespace

void turn_rings(std::span<int16_t> strip) {
    // The corners and the strips of all rings go through two batches, each checking the mode once.
    PixelBatch pixels("plot");
    BlockBatch blocks;
    for (int m = innermost_ring; m >= 0; --m) turn_ring(m, strip, pixels, blocks);
}

void run_rotating_rings() {
    // Released by its destructor on every ending; Esc ends the whole program.
    std::vector<int16_t> strip(strip_words);
    const int16_t last_pass = iteration_count(player().effect_record);
    for (int k = 0; k <= last_pass; ++k) {
        set_tick_target(2);
        turn_rings(strip);
        if (user_ended_effect()) return;
        wait_tick_target();
    }
}
