/*
 * Turns a DOS-style name into a path by walking the disk one part at a time. The name is split at
 * its slashes, then each part is looked up in the folder found so far, and the spelling on disk,
 * not the one asked for, is carried into the next lookup. The first part that fails ends the walk
 * and decides the status.
 */
#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

// Folds only A to Z; bytes from 0x80 up must match exactly.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::string join(const std::string& folder, std::string_view entry) {
    if (folder.empty()) return std::string(entry);
    if (folder.back() == '/') return folder + std::string(entry);
    return folder + "/" + std::string(entry);
}

// The parts are views into name, so its text must outlive them. Empty parts are dropped: "\a//b"
// gives "a" and "b".
std::vector<std::string_view> split_path(std::string_view name) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (end > start) parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

DosPath find_dos_path(std::string_view name) {
    std::vector<std::string_view> parts = split_path(name);
    if (parts.empty()) return {DosPathStatus::empty_name, ""};
    // A name with a part is not empty, so front() is valid here.
    std::string folder = name.front() == '/' || name.front() == '\\' ? "/" : "";
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::optional<std::string> next = find_dos_entry(folder, parts[i]);
        if (!next) return {DosPathStatus::folder_missing, join(folder, parts[i])};
        if (!is_folder(*next)) return {DosPathStatus::not_a_folder, *next};
        folder = *next;
    }
    if (std::optional<std::string> entry = find_dos_entry(folder, parts.back()))
        return {DosPathStatus::found, *entry};
    return {DosPathStatus::file_missing, join(folder, parts.back())};
}

std::optional<std::string> find_dos_entry(const std::string& folder, std::string_view entry) {
    std::string exact = join(folder, entry);
    if (exists(exact)) return exact;
    // An empty folder means the current one, which opendir needs spelled as ".".
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return std::nullopt;
    std::vector<std::string> matches;
    while (dirent* found = readdir(listing))
        if (same_ignoring_case(found->d_name, entry)) matches.emplace_back(found->d_name);
    closedir(listing);
    if (matches.empty()) return std::nullopt;
    // readdir promises no order, so the smallest name in byte order keeps the choice stable:
    // "README" wins over "Readme".
    return join(folder, *std::min_element(matches.begin(), matches.end()));
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
