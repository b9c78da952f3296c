// The wrapping colour bands: the entry, and one band reachable for tests.
#pragma once

// The effect as the player runs it; returns when it has ended, and on Esc does not.
void run_colour_bands();

struct ColourBand {
    int x0 = 0;  // start of stroke 0; not wrapped itself
    int y0 = 0;
    int d1 = 0;      // the start moves by (d1, d2) from stroke to stroke,
    int d2 = 0;      // and a stroke walks in steps of (d2, -d1)
    int length = 0;  // a stroke paints length + 1 pixels
    int width = 0;   // a band has width + 1 strokes
};

// Stroke j adds j to every pixel it crosses, wrapped into the bank at bank_base.
void paint_colour_band(ColourBand band);
