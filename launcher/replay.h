// A step back's picture: the program run again from its start, headless on the virtual clock,
// to the tick a frozen machine steps back to.
#pragma once

#include "platform/program.h"

// From now on a step back replays this program, when its state can be set aside; info must
// outlive the run.
void allow_replays(const ProgramInfo& info);
