// The command line read into host options and the command tail.
#pragma once

#include <string>

#include "launcher/host_options.h"

// Fills options from argv[1..] by the option table; returns an error message naming the option,
// or "" on success. The screen-saver forms (-root, -window-id ID, -fps, -delay N, with one dash
// or two) are taken wherever they stand, so that a daemon may append them after the program's
// own arguments; they never reach the tail. Before the tail, -h is --help, and another argument
// with one dash that names no file is an unknown option. --language=FILE is the tail FILE.
std::string parse_host_options(int argc, char** argv, HostOptions& options);
