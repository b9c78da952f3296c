// Bands of parallel strokes at random places: stroke j adds j to every pixel it crosses,
// wrapped into the new bank, and a stroke leaving one screen edge comes back at the opposite one.
#include "tavik/effects/colour_bands.h"

#include "platform/pixels.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "tavik/config/effect_table.h"
#include "tavik/effect_kit/frame_pacing.h"
#include "tavik/effect_kit/palette.h"
#include "tavik/state/player_state.h"

namespace {

ColourBand draw_colour_band() {
    ColourBand band;
    do {
        band.x0 = random_below(320);
        band.y0 = random_below(200);
        band.d1 = random_below(3) - 1;
        band.d2 = random_below(3) - 1;
        band.length = random_below(100) + 10;
        band.width = random_below(100) + 10;
    } while (band.d1 == 0 && band.d2 == 0);
    return band;
}

// Inline, so that the batch stays in registers across the band.
inline void add_to_pixel(PixelBatch& pixels, int x, int y, int j, int bank_base) {
    pixels.plot(x, y, bank_base + (pixels.read(x, y) + j) % palette_bank_size);
}

}  // namespace

void paint_colour_band(ColourBand band) {
    const bool diagonal = band.d1 * band.d2 != 0;
    const int bank_base = player().bank_base;
    PixelBatch pixels("plot");
    for (int j = 0; j <= band.width; ++j) {
        int x = band.x0;
        int y = band.y0;
        for (int step = 0; step <= band.length; ++step) {
            // The start lies at most 110 strokes off the screen, so both dividends stay positive.
            x = (x + band.d2 + 320) % 320;
            y = (y - band.d1 + 200) % 200;
            add_to_pixel(pixels, x, y, j, bank_base);
            // Not wrapped: past the right edge it is off the screen and not drawn.
            if (diagonal) add_to_pixel(pixels, x + 1, y, j, bank_base);
        }
        band.x0 += band.d1;
        band.y0 += band.d2;
    }
}

void run_colour_bands() {
    generate_palette(PaletteFill::mirrored_ramp);
    const int16_t last_band = iteration_count(player().effect_record);
    for (int k = 0; k <= last_band; ++k) {
        set_tick_target(5);
        paint_colour_band(draw_colour_band());
        if (user_ended_effect()) return;
        wait_tick_target();
    }
}
