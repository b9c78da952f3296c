/*
 * Picks a folder by trying candidates in turn. A source with nothing to offer gives "", which
 * fails the same check as a relative path or a missing folder, so the next one is tried. The last
 * resort is the working folder at the moment of the call, so call this before changing it.
 */
#include "launcher/pictures_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "launcher/settings_folder.h"
#include "platform/dos_names.h"

namespace {

// XDG_PICTURES_DIR as user-dirs.dirs sets it: "$HOME/Pictures" or an absolute path.
std::string pictures_folder_from_user_dirs() {
    std::string path = user_config_folder("user-dirs.dirs");
    if (path.empty()) return "";
    std::ifstream in(path);
    const char* home = std::getenv("HOME");
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    std::string line;
    while (std::getline(in, line)) {
        // The length test keeps a lone opening quote from passing as the closing one.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Without HOME the value still starts with "$", so the caller's absolute path check
        // refuses it.
        if (value.rfind("$HOME", 0) == 0 && home) value = home + value.substr(5);
        return value;
    }
    return "";
}

bool is_absolute_folder(const std::string& path) {
    return !path.empty() && path[0] == '/' && is_folder(path);
}

}  // namespace

std::string pictures_folder() {
    const char* variable = std::getenv("XDG_PICTURES_DIR");
    std::string folder = variable ? variable : "";
    if (!is_absolute_folder(folder)) folder = pictures_folder_from_user_dirs();
    if (!is_absolute_folder(folder)) {
        std::error_code ignored;
        folder = std::filesystem::current_path(ignored).string();
    }
    return folder;
}
