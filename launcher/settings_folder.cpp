#include "launcher/settings_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "launcher/program_folder.h"
#include "platform/dos_names.h"
#include "platform/output_file.h"

// The data folder relative to the folder of the installed programs, e.g. "../share".
#ifndef DATA_FROM_BIN
#define DATA_FROM_BIN "../share"
#endif
// The source tree's data folder, for programs run from their build folder.
#ifndef SOURCE_DATA_DIR
#define SOURCE_DATA_DIR ""
#endif

namespace fs = std::filesystem;

namespace {

std::string absolute_folder_from(const char* variable, std::string_view below) {
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/') return "";
    return (fs::path(value) / below).string();
}

std::string failure(const std::string& what, int error) {
    return what + " (" + std::strerror(error) + ")";
}

// Writes the default's bytes to a new file; no existing file is replaced, even one that appeared
// since the folder was looked at.
std::string seed_copy(const std::string& default_copy, const std::string& target) {
    std::ifstream in(default_copy, std::ios::binary);
    if (!in) return failure("cannot read " + default_copy, errno);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Written beside the target and put in place whole: a kill or a full disk midway must not
    // leave a short copy that every later start would take for the user's own and refuse.
    OutputFile out;
    if (int error = create_output_file(target, out))
        return failure("cannot create " + target, error);
    if (int error = write_output_bytes(out, bytes)) {
        discard_output_file(out);
        return failure("cannot write " + target, error);
    }
    int error = commit_new_output_file(out);
    if (error == EEXIST) return "";  // another start seeded it meanwhile: that one stays
    return error == 0 ? "" : failure("cannot write " + target, error);
}

std::string absolute_in(const fs::path& start, const std::string& name) {
    if (name.empty() || name.front() == '/') return name;
    return (start / name).string();
}

// The command tail as one file name relative to the start folder, in the form command_argument
// joins and trims it.
void anchor_tail(const fs::path& start, std::vector<std::string>& tail) {
    std::string joined;
    for (const std::string& part : tail) joined += (joined.empty() ? "" : " ") + part;
    size_t first = joined.find_first_not_of(" \t");
    if (first == std::string::npos) return;
    tail = {absolute_in(start, joined.substr(first))};
}

// Where an installed program's data file is, whether it exists or not; "" when the binary's
// folder is unknown.
std::string installed_data_file(const ProgramInfo& info, std::string_view file) {
    std::error_code error;
    fs::path folder = program_folder(error);
    if (error) return "";
    return (folder / DATA_FROM_BIN / info.name / file).lexically_normal().string();
}

}  // namespace

std::string default_data_file(const ProgramInfo& info, std::string_view file) {
    std::error_code error;
    for (const std::string& path :
         {installed_data_file(info, file), (fs::path(SOURCE_DATA_DIR) / file).string()})
        if (!path.empty() && fs::path(path).is_absolute() && fs::exists(path, error)) return path;
    return "";
}

std::string user_config_folder(std::string_view program) {
    std::string folder = absolute_folder_from("XDG_CONFIG_HOME", program);
    if (folder.empty()) folder = absolute_folder_from("HOME", ".config/" + std::string(program));
    return folder;
}

// The program's own lookup ignores case, so a file of another spelling counts too.
bool folder_holds(const std::string& folder, std::string_view file) {
    return find_dos_entry(folder, file).has_value();
}

std::string choose_settings_folder(std::string_view requested, std::string_view file,
                                   std::string_view program, bool has_default) {
    if (!requested.empty()) return std::string(requested);
    if (!has_default || folder_holds(".", file)) return "";
    return user_config_folder(program);
}

std::string prepare_settings_folder(const std::string& folder, std::string_view file,
                                    const std::string& default_copy) {
    std::error_code error;
    if (!is_folder(folder)) {
        fs::create_directories(folder, error);
        if (error) return failure("cannot create " + folder, error.value());
        // Settings are the user's own: a folder made for them is private, as XDG asks.
        chmod(folder.c_str(), 0700);
    }
    if (folder_holds(folder, file) || !fs::exists(default_copy, error)) return "";
    return seed_copy(default_copy, (fs::path(folder) / file).string());
}

int enter_settings_folder(const ProgramInfo& info, HostOptions& options) {
    if (!info.settings_file) {
        if (options.settings.empty()) return 0;
        std::fprintf(
            stderr,
            "%s: option --settings: %s keeps no settings\nTry '%s --help' for more information.\n",
            info.name, info.name, info.name);
        return 2;
    }
    std::string default_copy = default_data_file(info, info.settings_file);
    std::string folder = choose_settings_folder(options.settings, info.settings_file, info.name,
                                                !default_copy.empty());
    if (folder.empty()) return 0;
    std::string problem = prepare_settings_folder(folder, info.settings_file, default_copy);
    std::error_code error;
    fs::path start = fs::current_path(error);
    if (problem.empty() && error) problem = failure("cannot find the start folder", error.value());
    if (problem.empty() && chdir(folder.c_str()) != 0)
        problem = failure("cannot enter " + folder, errno);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: settings folder: %s\n", info.name, problem.c_str());
        return 1;
    }
    anchor_tail(start, options.tail);
    for (std::string* name : {&options.snapshot, &options.text_dump, &options.record})
        *name = absolute_in(start, *name);
    return 0;
}
