// A save respects the file it replaces: a symbolic link stays and its target is replaced, the
// mode (and, where the process may, the owner) carries over, a read-only file is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "failing_calls.h"
#include "platform/file_channels.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class SaveTarget : public ::testing::Test {
protected:
    void SetUp() override { reset_machine(); }
    void TearDown() override { close_all_files(); }

    // Saves "new" as name; the error report, "" when the save went through.
    static std::string save(const std::string& name) {
        try {
            open_text_file(name, 1, FileMode::writing);
            write_text(1, "new", true);
            close_file(1);
        } catch (const ProgramEnd&) {
            close_all_files();
            return std::string(last_error_report());
        }
        return "";
    }

    static void write(const std::string& path, mode_t mode) {
        std::ofstream(path) << "old";
        chmod(path.c_str(), mode);
    }

    static mode_t mode_of(const std::string& path) {
        struct stat info {};
        stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }

    TempDir folder_;
    InFolder in_folder_{folder_.path()};
};

TEST_F(SaveTarget, ALinkStaysAndTheFileItNamesIsReplacedBesideIt) {
    fs::create_directory("dotfiles");
    write("dotfiles/tavik.cfg", 0644);
    fs::create_symlink("dotfiles/tavik.cfg", "tavik.cfg");
    EXPECT_EQ(save("tavik.cfg"), "");
    EXPECT_TRUE(fs::is_symlink("tavik.cfg"));
    EXPECT_EQ(read_whole_file("dotfiles/tavik.cfg"), "new\r\n");
    EXPECT_EQ(folder_entries("dotfiles"), std::vector<std::string>{"tavik.cfg"});
    EXPECT_EQ(folder_entries("."), (std::vector<std::string>{"dotfiles", "tavik.cfg"}));
}

TEST_F(SaveTarget, TheModeCarriesOverAndANewFileFollowsTheUmask) {
    write("private.cfg", 0600);
    write("group.cfg", 0664);
    EXPECT_EQ(save("private.cfg"), "");
    EXPECT_EQ(save("group.cfg"), "");
    EXPECT_EQ(mode_of("private.cfg"), 0600u);
    EXPECT_EQ(mode_of("group.cfg"), 0664u);
    mode_t previous = umask(027);
    EXPECT_EQ(save("new.cfg"), "");
    umask(previous);
    EXPECT_EQ(mode_of("new.cfg"), 0640u);
}

// Only a privileged process may give a file away; then the owner carries over too.
TEST_F(SaveTarget, TheOwnerCarriesOverWhereTheProcessMayGiveIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to own a file for another user";
    write("theirs.cfg", 0644);
    ASSERT_EQ(chown("theirs.cfg", 65534, 65534), 0);
    EXPECT_EQ(save("theirs.cfg"), "");
    struct stat info {};
    stat("theirs.cfg", &info);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

// Read-only as DOS knows it: no write permission, which stops root too.
TEST_F(SaveTarget, AReadOnlyFileIsNotReplaced) {
    write("tavik.cfg", 0444);
    EXPECT_EQ(save("tavik.cfg"), "Path not found: tavik.cfg (Permission denied)");
    EXPECT_EQ(read_whole_file("tavik.cfg"), "old");
    EXPECT_EQ(mode_of("tavik.cfg"), 0444u);
    EXPECT_EQ(folder_entries("."), std::vector<std::string>{"tavik.cfg"});
}

}  // namespace
