// The folder of the running program, from the kernel's own record of it: the program's folder
// whatever folder it was started from or by whatever name. Its installed data and its modules
// are found from there, so the prefix can move.
#pragma once

#include <filesystem>
#include <system_error>

inline std::filesystem::path program_folder(std::error_code& error) {
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}
