// --help and the page's list of its address parameters, written from the option table.
#pragma once

#include <string>

#include "platform/program.h"

void print_help(const ProgramInfo& info);
// The line that ends the page's report of a refused address, in place of the pointer to
// --help: the parameters the page takes and their values, with an example.
std::string page_parameters(const ProgramInfo& info);
