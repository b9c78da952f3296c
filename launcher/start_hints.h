// What a new user is told on standard error when a run ends before it could begin: how to start
// the program, where a default settings file is.
#pragma once

#include "platform/program.h"

// After a run that ended with status: with an empty command argument (the program's refusal) or
// one naming a file that is not there, how to start it with its data file; after an error stop in
// a folder without the settings file, where a default one is. Nothing otherwise.
void print_start_hints(const ProgramInfo& info, int status);
