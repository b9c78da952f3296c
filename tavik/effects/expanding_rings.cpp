// Not built yet: the effect runs nothing.
#include "tavik/effects/effects.h"

void run_expanding_rings() {}
