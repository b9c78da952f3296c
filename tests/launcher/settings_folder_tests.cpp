/*
 * Checks how the folder for a program's settings file is picked, filled and entered, by calling
 * the launcher's functions in this process instead of running a built program. The cases go from
 * the bare choice of a path, through making and seeding the folder, to entering it, which moves
 * the working directory and rewrites file names in HostOptions. Most paths are relative, so they
 * depend on the fixture having moved into its temporary folder first. Working directory and
 * environment belong to the whole process, so a change left behind would reach later tests.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "launcher/settings_folder.h"
#include "support/host_args.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The entry point is null because these cases stop at entering the folder and never run a program.
const ProgramInfo tavik_like{"tavik", "LANGUAGE-FILE", "", nullptr, "tavik.cfg"};

// The stream is a temporary that closes at the end of the statement, so the text can be read back
// by the caller's next step.
void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs each case in a fresh start folder with HOME and XDG_CONFIG_HOME of its own, and puts the
// folder and the variables back afterwards.
class SettingsFolderTest : public testing::Test {
protected:
    void SetUp() override {
        previous_folder_ = fs::current_path();
        fs::current_path(start_.path());
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // The value is copied because a later setenv may invalidate getenv's pointer. An unset
            // variable is kept as nullopt, apart from one set to an empty string, so that each
            // comes back as it was.
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
    }
    void TearDown() override {
        // TearDown runs before start_ is destroyed, so the process has left the temporary folder
        // by then.
        fs::current_path(previous_folder_);
        for (const auto& [name, value] : saved_)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    // Null unsets the variable while "" sets it empty; the table of cases below needs both.
    static void set_variable(const char* name, const char* value) {
        value ? setenv(name, value, 1) : unsetenv(name);
    }

    TempDir start_;
    fs::path previous_folder_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(SettingsFolderTest, UserConfigFolderFollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string folder;
    };
    // An unset, empty or relative XDG value falls through to HOME with .config added. When HOME is
    // unset or relative too, the result is empty, not a path that would shift with the working
    // directory.
    const Case cases[] = {
        {"/x/config", "/h", "/x/config/tavik"},
        {nullptr, "/h", "/h/.config/tavik"},
        {"", "/h", "/h/.config/tavik"},
        {"relative/config", "/h", "/h/.config/tavik"},  // XDG allows absolute paths only
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases) {
        set_variable("XDG_CONFIG_HOME", c.xdg);
        set_variable("HOME", c.home);
        EXPECT_EQ(user_config_folder("tavik"), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST_F(SettingsFolderTest, ChoiceKeepsAStartFolderThatHoldsTheFile) {
    set_variable("XDG_CONFIG_HOME", "/x/config");
    // The last argument tells whether a default copy exists to seed from. An empty result means
    // staying in the start folder.
    EXPECT_EQ(choose_settings_folder("", "tavik.cfg", "tavik", true), "/x/config/tavik");
    EXPECT_EQ(choose_settings_folder("", "tavik.cfg", "tavik", false), "")
        << "without a default copy there is nothing to seed another folder with";
    // A folder named explicitly comes back as given, ahead of the XDG one.
    EXPECT_EQ(choose_settings_folder("mine", "tavik.cfg", "tavik", true), "mine");

    write_file("TAVIK.CFG", "1,0,0\r\n");  // found by the program's own case-blind lookup
    EXPECT_EQ(choose_settings_folder("", "tavik.cfg", "tavik", true), "");
}

TEST_F(SettingsFolderTest, PreparingSeedsOnceAndNeverReplaces) {
    write_file("default.cfg", "10,18,0\r\n1,2,3\r\n");
    // Neither a nor a/b exists yet, so the parents have to be made as well.
    const std::string folder = "a/b/tavik";

    EXPECT_EQ(prepare_settings_folder(folder, "tavik.cfg", "default.cfg"), "");
    EXPECT_EQ(read_whole_file(folder + "/tavik.cfg"), "10,18,0\r\n1,2,3\r\n");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: access for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Both files change, so a second seeding would show as "a newer default" in the folder.
    write_file(folder + "/tavik.cfg", "users own");
    write_file("default.cfg", "a newer default");
    EXPECT_EQ(prepare_settings_folder(folder, "tavik.cfg", "default.cfg"), "");
    EXPECT_EQ(read_whole_file(folder + "/tavik.cfg"), "users own");

    // A differently cased file is the user's too: no second file is put beside it.
    fs::create_directory("dos");
    write_file("dos/TAVIK.CFG", "from DOS");
    EXPECT_EQ(prepare_settings_folder("dos", "tavik.cfg", "default.cfg"), "");
    EXPECT_FALSE(fs::exists("dos/tavik.cfg"));
}

// A first copy of the default that the disk cannot take whole leaves no tavik.cfg behind,
// which every later start would refuse, and nothing beside it: the copy is made aside and put in
// place only once written.
TEST_F(SettingsFolderTest, ASeedTheDiskCannotTakeLeavesNoFile) {
    fs::create_directory("small");
    // The user check comes first, so mount is tried only as root.
    if (geteuid() != 0 || mount("tavik", "small", "tmpfs", 0, "size=4k") != 0)
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    // 64 KiB against a 4 KiB file system: the copy has to fail partway.
    write_file("default.cfg", std::string(64 * 1024, '1'));
    std::string error = prepare_settings_folder("small/tavik", "tavik.cfg", "default.cfg");
    // List the folder before umount, which takes the small file system and its contents out of
    // reach.
    std::vector<std::string> left = folder_entries("small/tavik");
    umount("small");
    EXPECT_NE(error.find("cannot write small/tavik/tavik.cfg"), std::string::npos) << error;
    // The streamed message is evaluated only on failure, when left has a front element.
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(SettingsFolderTest, PreparingWithoutADefaultOrAPlaceForTheFolder) {
    // A missing default is no error: the folder is made and stays empty.
    EXPECT_EQ(prepare_settings_folder("empty", "tavik.cfg", "missing.cfg"), "");
    EXPECT_TRUE(fs::is_directory("empty"));
    EXPECT_FALSE(fs::exists("empty/tavik.cfg"));

    // A plain file in the parent's place makes creating the folder fail.
    write_file("plain", "a file, not a folder");
    std::string error = prepare_settings_folder("plain/tavik", "tavik.cfg", "missing.cfg");
    EXPECT_NE(error.find("cannot create plain/tavik"), std::string::npos) << error;
}

TEST_F(SettingsFolderTest, EnteringKeepsCommandLineNamesInTheStartFolder) {
    // Taken before entering, since the working directory is conf afterwards.
    const fs::path start = fs::current_path();
    HostOptions options;
    ASSERT_EQ(set_host_args({"--settings=conf", "--snapshot=shot.png", "--text-dump=/abs/dump",
                             "--", "  my", "lang.txt"},
                            options),
              "");
    EXPECT_EQ(enter_settings_folder(tavik_like, options), 0);

    EXPECT_EQ(fs::current_path(), start / "conf");
    const HostOptions& seen = options;
    ASSERT_EQ(seen.tail.size(), 1u);
    // The words after "--" are joined by a space and lose their leading blanks, giving one name,
    // which is then made absolute.
    EXPECT_EQ(seen.tail[0], (start / "my lang.txt").string());
    EXPECT_EQ(seen.snapshot, (start / "shot.png").string());
    // An absolute name passes unchanged, and an option not given stays empty instead of turning
    // into the start folder's path.
    EXPECT_EQ(seen.text_dump, "/abs/dump");
    EXPECT_EQ(seen.record, "");
}

TEST_F(SettingsFolderTest, StayingPutChangesNothing) {
    // With the file already here the start folder is kept, so relative names still hold and are
    // left as typed.
    write_file("tavik.cfg", "1,0,0\r\n");
    HostOptions options;
    ASSERT_EQ(set_host_args({"--snapshot=shot.png", "lang.txt"}, options), "");
    EXPECT_EQ(enter_settings_folder(tavik_like, options), 0);
    EXPECT_EQ(fs::current_path(), start_.path());
    EXPECT_EQ(options.tail, std::vector<std::string>{"lang.txt"});
    EXPECT_EQ(options.snapshot, "shot.png");
}

TEST_F(SettingsFolderTest, FolderThatCannotBeMadeIsAnErrorStop) {
    write_file("plain", "");
    HostOptions options;
    ASSERT_EQ(set_host_args({"--settings=plain/conf", "lang.txt"}, options), "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(enter_settings_folder(tavik_like, options), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tavik: settings folder: cannot create"),
              std::string::npos);
    // A failed entry leaves the process where it was.
    EXPECT_EQ(fs::current_path(), start_.path());
}

}  // namespace
