/*
 * Checks that an output file is built beside its target and takes the target's place only on
 * commit. A file is opened with create_output_file and filled with write_output_bytes, then ends
 * in either commit_output_file or discard_output_file. Each test has a TempDir to itself, and
 * listing that folder shows whether a temporary file was left behind.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The stream closes on return, so the bytes are in the file before the caller goes on.
void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(OutputFile, PathProblemsAreTheReasonAsAnErrnoValue) {
    TempDir dir;
    write_file(dir / "old.png", "old");
    write_file(dir / "read-only.png", "old");
    fs::permissions(dir / "read-only.png", fs::perms::owner_read);
    fs::create_directories(dir / "folder");
    fs::create_symlink(dir / "old.png", dir / "link.png");
    fs::create_symlink(dir / "folder", dir / "folder-link");
    struct Case {
        std::string path;
        int problem;
    };
    const Case cases[] = {
        {(dir / "old.png").string(), 0},
        {(dir / "new.png").string(), 0},
        {(dir / "link.png").string(), 0},
        {(dir / "folder").string(), EISDIR},
        {(dir / "folder-link").string(), EISDIR},
        {"/dev/null", EINVAL},
        // Read-only by its mode, which holds for root as well.
        {(dir / "read-only.png").string(), EACCES},
        {(dir / "nowhere" / "new.png").string(), ENOENT},
    };
    // The check by path alone and the real attempt to create must give the same errno value. Only
    // a successful create is discarded, which is why new.png is missing from the listing below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(output_path_problem(c.path), c.problem);
        OutputFile file;
        int created = create_output_file(c.path, file);
        EXPECT_EQ(created, c.problem);
        if (created == 0) discard_output_file(file);
    }
    EXPECT_EQ(folder_entries(dir.path()),
              (std::vector<std::string>{"folder", "folder-link", "link.png", "old.png",
                                        "read-only.png"}));
}

// Until the commit the target is the old file; after it, the new bytes, with nothing beside.
TEST(OutputFile, CommitReplacesTheTargetWhole) {
    TempDir dir;
    std::string path = (dir / "dump.txt").string();
    write_file(path, "old");
    OutputFile file;
    ASSERT_EQ(create_output_file(path, file), 0);
    EXPECT_EQ(write_output_bytes(file, "new "), 0);
    EXPECT_EQ(write_output_bytes(file, std::string(100000, 'x')), 0);
    EXPECT_EQ(read_whole_file(path), "old");
    // The two entries are the old target and the temporary file, which therefore lies in the
    // target's own folder.
    EXPECT_EQ(folder_entries(dir.path()).size(), 2u);
    EXPECT_EQ(commit_output_file(file), 0);
    EXPECT_EQ(read_whole_file(path), "new " + std::string(100000, 'x'));
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"dump.txt"});
    // A committed OutputFile holds no descriptor and no temporary name.
    EXPECT_EQ(file.fd, -1);
    EXPECT_TRUE(file.temp_path.empty());
}

TEST(OutputFile, DiscardLeavesTheTargetAsItWas) {
    TempDir dir;
    for (bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "an old file" : "no file yet");
        std::string path = (dir / "dump.txt").string();
        if (existed) write_file(path, "old");
        OutputFile file;
        ASSERT_EQ(create_output_file(path, file), 0);
        EXPECT_EQ(write_output_bytes(file, "new"), 0);
        discard_output_file(file);
        discard_output_file(file);  // a second discard finds nothing left to do
        EXPECT_EQ(folder_entries(dir.path()),
                  existed ? std::vector<std::string>{"dump.txt"} : std::vector<std::string>{});
        EXPECT_EQ(read_whole_file(path), existed ? "old" : "");
        // Clears the folder so that the second round really starts with no target.
        fs::remove(path);
    }
}

}  // namespace
