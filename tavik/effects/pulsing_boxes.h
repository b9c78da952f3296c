// The pulsing dashed boxes: the entry, and one step reachable by tests.
#pragma once

#include <cstdint>

// The effect as the player runs it; returns when it has ended, and on Esc does not.
void run_pulsing_boxes();

// What carries over from box to box; the values a run starts with.
struct PulsingBox {
    float half_width = 0;      // -160..159 once drawing has begun
    float half_height = 0;     // -100..99
    float colour_counter = 1;  // -63..63; the colour offset is its absolute value
};

// Grows the box by one pixel a side (wrapping), steps the colour, and draws the outline
// centred on (160, 100) with the dash pattern `style`.
void draw_next_box(PulsingBox& box, int16_t style);
