// Every host option and host key, once: the parser takes the options from this table, --help is
// written from it, and a test holds the README and the man pages to it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "launcher/host_options.h"
#include "platform/program.h"

enum class OptionForm {
    // --NAME or --NAME=VALUE, before the command tail.
    long_form,
    // A screen-saver daemon's form: -NAME or --NAME, a value after "=" or as the next argument,
    // taken wherever it stands (daemons append them) and never part of the command tail.
    saver,
};

// Which programs an option is for; the others' help leaves it out.
enum class OptionUse {
    every_program,
    settings_file,  // programs that keep a settings file
    command_tail,   // programs that take a file as their command tail
};

// Where an option can be given: on the command line, in the web page's address as a parameter
// NAME=VALUE (which the page passes on as --NAME=VALUE), or both.
enum class OptionPlace {
    command_line,
    everywhere,
    page,
};

struct OptionRow {
    std::string_view name;   // without dashes
    std::string_view value;  // the value as help shows it ("N", "real|virtual"); "" for none
    OptionForm form = OptionForm::long_form;
    // The value into options: "" or why the value is not one ("must be ...").
    std::string (*apply)(std::string_view value, HostOptions& options) = nullptr;
    // The help line; "" for a row that shares the next row's. In it {settings_file} and
    // {program} stand for the program's settings file and name, {key_names} for the keys
    // --keys takes by name, {tick_rate} for the clock's ticks a second.
    std::string_view help;
    OptionUse use = OptionUse::every_program;
    std::string_view short_name = {};  // a one-dash spelling before the tail ("h"), or ""
    OptionPlace place = OptionPlace::command_line;
};

std::span<const OptionRow> option_table();
// Whether the option can be given in `place`: a row for everywhere can be given in both.
bool option_is_in(const OptionRow& row, OptionPlace place);
// The row of the option NAME written in form that can be given in place; null when there is
// none.
const OptionRow* find_option(std::string_view name, OptionForm form,
                             OptionPlace place = OptionPlace::command_line);
// The name of the option in place that names the language file, the command tail's other
// spelling: "language" on the command line, "lang" in the page.
std::string_view language_option_name(OptionPlace place);
// The row whose one-dash spelling is -NAME; null when there is none.
const OptionRow* find_short_option(std::string_view name);
// The option as the docs and help write it: "--scale", "-root".
std::string option_spelling(const OptionRow& row);
// Whether the program info describes takes the option; help leaves out the others.
bool option_is_for(const OptionRow& row, const ProgramInfo& info);

// The window's own keys, which never reach the program.
struct HostKeyRow {
    std::string_view key;   // as the docs write it: "F12", "Alt+Enter"
    std::string_view help;  // "" for a key that shares the next row's
};

std::span<const HostKeyRow> host_key_table();
