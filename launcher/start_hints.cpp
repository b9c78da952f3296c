#include "launcher/start_hints.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "launcher/settings_folder.h"
#include "platform/utf8.h"

namespace {

namespace fs = std::filesystem;

void print_how_to_start(const ProgramInfo& info) {
    std::string example = default_data_file(info, info.data_argument);
    if (example.empty()) example = info.usage;
    std::fprintf(stderr, "%s: to start it here: %s %s\n", info.name, info.name, example.c_str());
}

// A name with " --" in it is most likely options typed after the file: the whole command tail is
// the file's name, so they joined it.
void print_where_options_go(const ProgramInfo& info) {
    if (command_argument().find(" --") == std::string::npos) return;
    std::fprintf(stderr, "%s: options go before the file name: everything after it is the name\n",
                 info.name);
}

void print_where_a_default_is(const ProgramInfo& info) {
    std::string default_copy = default_data_file(info, info.settings_file);
    std::error_code error;
    std::string here = fs::current_path(error).string();
    if (error)  // the folder it runs in was removed: no copy would help there
        std::fprintf(stderr, "%s: the folder it runs in cannot be found (%s)\n", info.name,
                     error.message().c_str());
    else if (default_copy.empty())
        std::fprintf(stderr, "%s: %s has no %s\n", info.name, here.c_str(), info.settings_file);
    else
        std::fprintf(stderr,
                     "%s: %s has no %s: copy the default %s there, or name a folder with "
                     "--settings=DIR\n",
                     info.name, here.c_str(), info.settings_file, default_copy.c_str());
}

// Whether the error stop was the command argument's file or a folder on its way not being there:
// the program was started without its data file at hand, as a bare start is.
bool argument_not_found(const ProgramInfo& info) {
    if (!info.data_argument || command_argument().empty()) return false;
    std::string shown = printable_text(typed_name(command_argument()));
    std::string_view report = last_error_report();
    for (PlatformError error : {PlatformError::file_not_found, PlatformError::path_not_found}) {
        std::string missing = std::string(error_text(error)) + ": " + shown;
        if (report == missing || report.starts_with(missing + " (")) return true;
    }
    return false;
}

}  // namespace

void print_start_hints(const ProgramInfo& info, int status) {
    if (status == 0 && info.data_argument && command_argument().empty())
        print_how_to_start(info);
    else if (status == 1 && argument_not_found(info)) {
        print_where_options_go(info);
        print_how_to_start(info);
    } else if (status == 1 && info.settings_file && !folder_holds(".", info.settings_file))
        print_where_a_default_is(info);
}
