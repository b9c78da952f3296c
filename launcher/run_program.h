// A program's start: the host options read, the host and the capture chosen, the program run, the
// end's files written.
#pragma once

#include "platform/program.h"

// Parses the host options, starts the host, runs the program and returns the exit status.
int run_program(int argc, char** argv, const ProgramInfo& info);
