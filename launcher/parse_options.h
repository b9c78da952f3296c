// The command line read into host options and the command tail.
#pragma once

#include <string>

#include "launcher/host_options.h"
#include "launcher/option_table.h"

// Fills options from argv[1..] by the option table; returns an error message naming the option,
// or "" on success. The screen-saver forms (-root, -window-id ID, -fps, -delay N, with one dash
// or two) are taken wherever they stand, so that a daemon may append them after the program's
// own arguments; they never reach the tail. Before the tail, -h is --help, and another argument
// with one dash that names no file is an unknown option. --language=FILE is the tail FILE.
// Only the options that can be given in `place` are known: the page's address (OptionPlace::page)
// knows its few, as --NAME=VALUE, and an option of the command line alone is unknown there.
std::string parse_host_options(int argc, char** argv, HostOptions& options,
                               OptionPlace place = OptionPlace::command_line);
