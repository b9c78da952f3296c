// One disc of the additive shaded discs, reachable for tests.
#pragma once

// Adds a cone of brightness, 63 at (cx, cy) falling to 0 at radius 63, to the colours under it,
// wrapped into the bank at bank_base.
void stamp_shaded_disc(float cx, float cy);
