// The start of a run, above every other service: it switches the mode and replaces the options.
#pragma once

// Back to the machine a program starts on: text mode, empty key buffer, the random generator's
// starting state, default host options (no scripted keys), no error report. Tests call it
// before each case.
void reset_machine();
