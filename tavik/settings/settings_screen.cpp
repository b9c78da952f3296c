// Not built yet: M opens nothing and the effect goes on.
#include "tavik/settings/settings_screen.h"

int16_t selected_row = 1;
int16_t selected_column = 1;

void run_settings_screen() {}
