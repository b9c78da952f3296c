#include "launcher/parse_options.h"

#include <filesystem>
#include <string_view>

#include "launcher/option_table.h"
#include "platform/dos_names.h"

namespace {

// The name of a screen-saver daemon's option: "-root", "--root" and "--window-id=ID" are the
// same to it, so one or two dashes are taken; "" for an argument without a dash.
std::string_view saver_option_name(std::string_view arg) {
    if (arg.substr(0, 2) == "--") return arg.substr(2);
    if (arg.substr(0, 1) == "-") return arg.substr(1);
    return "";
}

// The value of a daemon's option written NAME=VALUE, or else the next argument; "" when there
// is neither.
std::string_view take_saver_value(std::string_view body, size_t equals, int argc, char** argv,
                                  int& i) {
    if (equals != std::string_view::npos) return body.substr(equals + 1);
    if (i + 1 >= argc) return "";
    return argv[++i];
}

// Takes the screen-saver form at argv[i] if it is one, moving the index past what was used. A
// form without a value is not one when written with "=".
bool take_saver_argument(int argc, char** argv, int& i, HostOptions& options, std::string& error,
                         OptionPlace place) {
    std::string_view arg = argv[i];
    std::string_view body = saver_option_name(arg);
    size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    const OptionRow* row = find_option(name, OptionForm::saver, place);
    if (!row || (row->value.empty() && equals != std::string_view::npos)) return false;
    // The option as written, dashes and name, for a message.
    std::string written(arg.substr(0, arg.size() - body.size() + name.size()));
    std::string_view value =
        row->value.empty() ? "" : take_saver_value(body, equals, argc, argv, i);
    std::string why = row->apply(value, options);
    if (!why.empty()) error = "option " + written + ": " + why;
    return true;
}

// Applies one "--name=value" option; returns the error message or "".
std::string apply_long_option(std::string_view name, std::string_view value, bool has_value,
                              HostOptions& options, OptionPlace place) {
    const OptionRow* row = find_option(name, OptionForm::long_form, place);
    // An unknown name is reported as such, value or not.
    if (!row) return "unknown option --" + std::string(name);
    auto bad = [&](std::string_view why) {
        return "option --" + std::string(name) + ": " + std::string(why);
    };
    if (row->value.empty()) {
        if (has_value) return bad("takes no value");
        return row->apply("", options);
    }
    if (!has_value || value.empty()) return bad("needs a value");
    std::string why = row->apply(value, options);
    return why.empty() ? "" : bad(why);
}

bool names_a_file(std::string_view arg) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::path(arg), ignored)) return true;
    return arg.find('/') == std::string_view::npos && find_dos_entry(".", arg).has_value();
}

// --language names the file the tail would: it takes the tail's place.
std::string take_language(HostOptions& options) {
    if (options.language.empty()) return "";
    if (!options.tail.empty()) return "option --language: the command tail names a file as well";
    options.tail = {options.language};
    return "";
}

}  // namespace

std::string parse_host_options(int argc, char** argv, HostOptions& options, OptionPlace place) {
    int i = 1;
    std::string error;
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (take_saver_argument(argc, argv, i, options, error, place)) {
            if (!error.empty()) return error;
            continue;
        }
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.size() > 1 && arg[0] == '-' && arg[1] != '-') {
            const OptionRow* row = find_short_option(arg.substr(1));
            if (row && option_is_in(*row, place)) {
                row->apply("", options);
                continue;
            }
            // A name with one dash is an option the program does not know, unless it is a file.
            if (!names_a_file(arg)) return "unknown option " + std::string(arg);
        }
        if (arg.substr(0, 2) != "--") break;
        std::string_view body = arg.substr(2);
        size_t equals = body.find('=');
        bool has_value = equals != std::string_view::npos;
        std::string_view name = has_value ? body.substr(0, equals) : body;
        std::string_view value = has_value ? body.substr(equals + 1) : std::string_view();
        error = apply_long_option(name, value, has_value, options, place);
        if (!error.empty()) return error;
    }
    for (; i < argc; ++i) {
        if (take_saver_argument(argc, argv, i, options, error, place)) {
            if (!error.empty()) return error;
            continue;
        }
        options.tail.emplace_back(argv[i]);
    }
    // The real clock starts at the time of day; a start time given for it would be ignored.
    if (options.start_seconds && !options.virtual_clock)
        return "option --time: needs --clock=virtual";
    return take_language(options);
}
