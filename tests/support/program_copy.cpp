/*
 * Copies a program, then its modules to the place MODULES_FROM_BIN gives relative to it, and sets
 * modes that let every user read and execute both.
 */
#include "support/program_copy.h"

namespace fs = std::filesystem;

fs::path copy_program(const fs::path& binary, const fs::path& folder) {
    constexpr fs::perms open_folder = fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec;
    fs::path copy = folder / binary.filename();
    fs::copy_file(binary, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, open_folder);
    fs::path modules = (folder / MODULES_FROM_BIN).lexically_normal();
    fs::create_directories(modules);
    // With folder /t/files and modules at /t/lib, this opens /t/lib and stops at /t; the root ends
    // the climb when that parent is never met.
    for (fs::path made = modules; made != folder.parent_path() && made.has_relative_path();
         made = made.parent_path())
        fs::permissions(made, open_folder, fs::perm_options::add);
    for (const fs::directory_entry& module : fs::directory_iterator(MODULES_BUILD_DIR)) {
        fs::path target = modules / module.path().filename();
        fs::copy_file(module.path(), target, fs::copy_options::overwrite_existing);
        fs::permissions(target, open_folder);
    }
    return copy;
}
