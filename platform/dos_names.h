// File names resolved as DOS resolves them: every part an exact match first, then the first
// entry that differs only in case. A lookup says why it found nothing; the caller decides what
// that means (an error stop for a program's open, a file skipped for the launcher).
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class DosPathStatus {
    found,           // path is the existing entry
    file_missing,    // the folders exist but the last part names nothing: path is where a new
                     // file of that name goes
    folder_missing,  // a folder on the way does not exist: path is that folder
    not_a_folder,    // a part on the way names a file, not a folder: path is that file
    empty_name,      // the name has no part at all ("", "/")
};

struct DosPath {
    DosPathStatus status = DosPathStatus::empty_name;
    std::string path;
};

// The file that name refers to, resolved part by part from the current folder (or from the root
// for a name starting with a slash); both slashes separate parts.
DosPath find_dos_path(std::string_view name);
// The entry of folder that is named entry, as DOS finds it: the exact name when it exists, else
// the first (in sorted order) that differs only in case; nothing when there is neither.
std::optional<std::string> find_dos_entry(const std::string& folder, std::string_view entry);
// Whether path names a folder (or a link to one).
bool is_folder(const std::string& path);
