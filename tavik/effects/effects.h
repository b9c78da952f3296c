// The ten effects, by effect index 0 to 9. Each returns when it has ended; on Esc it does not.
#pragma once

void run_column_fill();       // 0
void run_voxel_cube();        // 1
void run_expanding_rings();   // 2
void run_formula_patterns();  // 3
void run_pulsing_boxes();     // 4
void run_bouncing_path();     // 5
void run_colour_bands();      // 6
void run_wandering_boxes();   // 7
void run_shaded_discs();      // 8
void run_rotating_rings();    // 9
