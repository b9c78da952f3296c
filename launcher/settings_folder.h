// The folder a program that keeps a settings file starts in. The program reads and writes its
// settings file in the current folder; the platform picks that folder before the program starts:
// the --settings folder, else the start folder when it holds the file, else the user's config
// folder, seeded once from the default copy (the installed one, or the source tree's for a
// program run from its build folder).
#pragma once

#include <string>
#include <string_view>

#include "launcher/host_options.h"
#include "platform/program.h"

// The default copy of one of the program's data files: the installed one, in share/PROGRAM
// beside the folder of the running binary (so an installed tree can be moved to another prefix),
// else the source tree's data/ for a program run from its build folder; "" when neither exists.
std::string default_data_file(const ProgramInfo& info, std::string_view file);

// $XDG_CONFIG_HOME/PROGRAM, else $HOME/.config/PROGRAM; "" when neither variable holds an
// absolute path.
std::string user_config_folder(std::string_view program);

// Whether folder holds an entry named file, matched as the program's file calls match names:
// exactly or ignoring case.
bool folder_holds(const std::string& folder, std::string_view file);

// The folder to start in: requested when given, else "" (stay) when the start folder holds the
// file or there is no default copy to seed another folder with, else the user's config folder
// ("" too when there is none).
std::string choose_settings_folder(std::string_view requested, std::string_view file,
                                   std::string_view program, bool has_default);

// Creates folder when needed and, when it holds no settings file, copies default_copy there as
// file (nothing when default_copy is missing). Never replaces a file. Returns "" or what failed.
std::string prepare_settings_folder(const std::string& folder, std::string_view file,
                                    const std::string& default_copy);

// Applies the above before the program starts: relative file names on the command line (the
// command tail and the files of --snapshot, --text-dump and --record) keep meaning the start
// folder, as options now name them absolutely. Returns 0, or the exit status after reporting
// what failed on standard error.
int enter_settings_folder(const ProgramInfo& info, HostOptions& options);
