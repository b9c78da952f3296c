// --help, written from the option table.
#pragma once

#include "platform/program.h"

void print_help(const ProgramInfo& info);
