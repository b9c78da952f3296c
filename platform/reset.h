// The start of a run, above every other service: it switches the mode.
#pragma once

// Back to the machine a program starts on: text mode, empty key buffer, the random generator's
// starting state, no error report. The run's settings (run_settings.h) stay as they were handed
// over. Tests call it before each case.
void reset_machine();
