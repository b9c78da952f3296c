// Copies of the programs outside the build folder (for a user the build folder is not open to).
#pragma once

#include <filesystem>

// Copies the program `binary` into folder and the modules it loads to where the copy looks for
// them (MODULES_FROM_BIN from its folder), all of it open to every user; the copy's path.
std::filesystem::path copy_program(const std::filesystem::path& binary,
                                   const std::filesystem::path& folder);
