// The additive shaded discs: the entry, and one disc reachable for tests.
#pragma once

// The effect as the player runs it; returns when it has ended, and on Esc does not.
void run_shaded_discs();

// Adds a cone of brightness, 63 at (cx, cy) falling to 0 at radius 63, to the colours under it,
// wrapped into the bank at bank_base.
void stamp_shaded_disc(float cx, float cy);
