/*
 * Builds small folder trees in a temporary folder and checks how find_dos_path, find_dos_entry and
 * is_folder map names onto them. Letter case is ignored and backslashes count as separators, so
 * the expected paths carry the spelling on disk. The tests need a file system that tells case
 * apart, since SAME.TXT and Same.txt must exist side by side.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_names.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The stream closes on return, so a lookup made next sees the finished file. The folder must exist
// already, because a stream creates files but not folders.
void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A lookup answers where the name leads and, when it finds nothing, why: the channels stop on
// some of these and the launcher skips them all, so each must be told apart.
TEST(DosNames, LookupSaysWhereANameLeadsOrWhyItLeadsNowhere) {
    TempDir dir;
    fs::create_directories(dir / "Data");
    write_file(dir / "Data" / "English.txt", "");
    write_file(dir / "Data" / "SAME.TXT", "");
    write_file(dir / "Data" / "Same.txt", "");
    write_file(dir / "plain.txt", "");
    const std::string root = dir.path().string();
    struct Case {
        std::string name;
        DosPathStatus status;
        std::string path;
    };
    // A failed lookup still returns a path: the place for the new file when only the file is
    // missing, otherwise the part where the walk stopped, so /nowhere/a.txt gives /nowhere.
    const Case cases[] = {
        {root + "/Data/English.txt", DosPathStatus::found, root + "/Data/English.txt"},
        {root + "/DATA/ENGLISH.TXT", DosPathStatus::found, root + "/Data/English.txt"},
        {root + "\\data\\english.txt", DosPathStatus::found, root + "/Data/English.txt"},
        {root + "//data///english.txt", DosPathStatus::found, root + "/Data/English.txt"},
        // Of two entries that differ only in case, the first in sorted order.
        {root + "/data/same.txt", DosPathStatus::found, root + "/Data/SAME.TXT"},
        {root + "/data/Same.txt", DosPathStatus::found, root + "/Data/Same.txt"},
        // A new file goes into the folder as found, under the name as given.
        {root + "/DATA/New.cfg", DosPathStatus::file_missing, root + "/Data/New.cfg"},
        {root + "/nowhere/a.txt", DosPathStatus::folder_missing, root + "/nowhere"},
        {root + "/plain.txt/a.txt", DosPathStatus::not_a_folder, root + "/plain.txt"},
        {"", DosPathStatus::empty_name, ""},
        {"/", DosPathStatus::empty_name, ""},
        {"\\\\", DosPathStatus::empty_name, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DosPath found = find_dos_path(c.name);
        EXPECT_EQ(found.status, c.status);
        EXPECT_EQ(found.path, c.path);
    }
}

TEST(DosNames, RelativeNamesStartFromTheCurrentFolder) {
    TempDir dir;
    fs::create_directories(dir / "data");
    write_file(dir / "data" / "tavik.cfg", "");
    fs::path before = fs::current_path();
    // The current folder belongs to the whole process, so it is put back before the checks.
    fs::current_path(dir.path());
    DosPath inside = find_dos_path("DATA/TAVIK.CFG");
    DosPath missing = find_dos_path("Tavik.new");
    fs::current_path(before);
    EXPECT_EQ(inside.status, DosPathStatus::found);
    EXPECT_EQ(inside.path, "data/tavik.cfg");
    EXPECT_EQ(missing.status, DosPathStatus::file_missing);
    EXPECT_EQ(missing.path, "Tavik.new");
}

TEST(DosNames, EntriesAndFolders) {
    TempDir dir;
    fs::create_directories(dir / "Sub");
    write_file(dir / "file", "");
    // is_folder must follow this link to its target, Sub.
    fs::create_symlink(dir / "Sub", dir / "link");
    const std::string root = dir.path().string();
    EXPECT_EQ(find_dos_entry(root, "SUB"), root + "/Sub");
    // The slash already ending the folder name must not be doubled in the result.
    EXPECT_EQ(find_dos_entry(root + "/", "File"), root + "/file");
    EXPECT_EQ(find_dos_entry(root, "absent"), std::nullopt);
    EXPECT_EQ(find_dos_entry(root + "/absent", "file"), std::nullopt);
    EXPECT_TRUE(is_folder(root + "/Sub"));
    EXPECT_TRUE(is_folder(root + "/link"));
    EXPECT_FALSE(is_folder(root + "/file"));
    EXPECT_FALSE(is_folder(root + "/absent"));
}

}  // namespace
