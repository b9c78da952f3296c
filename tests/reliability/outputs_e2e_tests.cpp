// What --snapshot, --text-dump and --record may do to the paths they name: write a regular file
// whole or leave it as it was, never remove or replace anything else, never overwrite the run's
// own inputs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

const std::string data_dir = PROJECT_DATA_DIR;
const char* const output_options[] = {"--snapshot=", "--text-dump=", "--record="};

RunResult run_tavik(const TempDir& folder, const std::vector<std::string>& options,
                    const std::string& language = data_dir + "/english.txt") {
    std::vector<std::string> args = {"--display=none", "--clock=virtual", "--run-ticks=20"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(language);
    return run_binary(TAVIK_BINARY, args, folder.path(), std::chrono::seconds(60));
}

// What a path is, by lstat: its type and mode bits, so that a change of either shows.
std::string kind_of(const fs::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return "missing";
    return std::to_string(info.st_mode) + " " + std::to_string(info.st_size);
}

struct Target {
    const char* what;
    std::function<bool(const fs::path&)> make;  // false: cannot be made here
};

// Each target is refused up front, status 1, before anything is drawn, and stays as it was.
TEST(Outputs, ATargetThatIsNoWritableFileIsRefusedAndLeftAlone) {
    const Target targets[] = {
        {"a read-only file",
         [](const fs::path& p) {
             std::ofstream(p) << "someone's";
             return chmod(p.c_str(), 0444) == 0;
         }},
        {"an empty folder", [](const fs::path& p) { return fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; }},
        {"a device (as root)",
         [](const fs::path& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
        {"a file in a missing folder", [](const fs::path&) { return true; }},
    };
    for (const Target& target : targets) {
        for (const char* option : output_options) {
            TempDir folder;
            fs::copy_file(data_dir + "/tavik.cfg", folder / "tavik.cfg");
            fs::path path = std::string(target.what) == "a file in a missing folder"
                                ? folder / "missing" / "out"
                                : folder / "out";
            if (!target.make(path)) continue;
            std::string before = kind_of(path);
            std::string what = std::string(target.what) + " as " + option;
            RunResult result = run_tavik(folder, {option + path.string()});
            EXPECT_EQ(result.status, 1) << what;
            EXPECT_EQ(result.err.find("tavik: cannot write " + path.string() + ": "), 0u)
                << what << ": " << result.err;
            EXPECT_EQ(kind_of(path), before) << what;
            EXPECT_EQ(read_whole_file(folder / "tavik.cfg"),
                      read_whole_file(data_dir + "/tavik.cfg"))
                << what;
            EXPECT_EQ(folder_entries(folder.path()).size(), fs::exists(path) ? 2u : 1u)
                << what << ": something was left beside it";
        }
    }
}

// An output naming a file the run reads, by any spelling, would break the next start: refused
// as a bad option, status 2, nothing written.
TEST(Outputs, AnOutputThatNamesAnInputIsABadOption) {
    TempDir folder;
    fs::copy_file(data_dir + "/tavik.cfg", folder / "tavik.cfg");
    fs::copy_file(data_dir + "/english.txt", folder / "english.txt");
    fs::create_directory(folder / "sub");
    fs::create_symlink(folder / "tavik.cfg", folder / "link.cfg");
    fs::create_hard_link(folder / "english.txt", folder / "other-name.txt");
    std::vector<std::string> before = folder_entries(folder.path());
    const std::vector<std::string> cases[] = {
        {"--snapshot=tavik.cfg"},
        {"--record=english.txt"},
        {"--text-dump=sub/../tavik.cfg"},
        {"--snapshot=link.cfg"},
        {"--record=" + (folder / "other-name.txt").string()},
        {"--snapshot=same.png", "--record=./same.png"},
        // Found by the program's own lookup, which ignores case.
        {"--record=TAVIK.CFG"},
        {"--text-dump=English.Txt"},
    };
    for (const std::vector<std::string>& options : cases) {
        RunResult result = run_tavik(folder, options, "ENGLISH.TXT");
        EXPECT_EQ(result.status, 2) << options.back() << ": " << result.err;
        EXPECT_NE(result.err.find("Try 'tavik --help'"), std::string::npos) << result.err;
        EXPECT_EQ(folder_entries(folder.path()), before) << options.back();
        EXPECT_EQ(read_whole_file(folder / "tavik.cfg"), read_whole_file(data_dir + "/tavik.cfg"));
        EXPECT_EQ(read_whole_file(folder / "english.txt"),
                  read_whole_file(data_dir + "/english.txt"));
    }
}

// An output replaces a file whole, beside it and by a rename: through a symbolic link the file
// it names is replaced and the link stays; the file keeps its mode.
TEST(Outputs, AnOutputReplacesTheFileALinkNamesAndKeepsItsMode) {
    TempDir folder;
    fs::copy_file(data_dir + "/tavik.cfg", folder / "tavik.cfg");
    fs::create_directory(folder / "pictures");
    std::ofstream(folder / "pictures" / "end.png") << "old";
    chmod((folder / "pictures" / "end.png").c_str(), 0600);
    fs::create_symlink("pictures/end.png", folder / "end.png");
    RunResult result = run_tavik(folder, {"--snapshot=end.png"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(folder / "end.png"));
    PngImage end;
    EXPECT_TRUE(read_png(folder / "pictures" / "end.png", end));
    EXPECT_EQ(fs::status(folder / "pictures" / "end.png").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folder_entries(folder / "pictures"), std::vector<std::string>{"end.png"});
}

// The spelling the other way round: the settings file in capitals, the output in small
// letters, which the next start's lookup would find first.
TEST(Outputs, AnOutputNamingTheSettingsFileInAnotherCaseIsABadOption) {
    TempDir folder;
    fs::copy_file(data_dir + "/tavik.cfg", folder / "TAVIK.CFG");
    RunResult result = run_tavik(folder, {"--record=tavik.cfg"});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("is a file this run reads"), std::string::npos) << result.err;
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"TAVIK.CFG"});
}

// A link to a file not made yet is followed as one to an existing file: the output is made where
// it points and the link stays.
TEST(Outputs, AnOutputThroughADanglingLinkWritesItsTarget) {
    TempDir folder;
    fs::copy_file(data_dir + "/tavik.cfg", folder / "tavik.cfg");
    fs::create_directory(folder / "pictures");
    fs::create_symlink("pictures/end.png", folder / "end.png");
    RunResult result = run_tavik(folder, {"--snapshot=end.png"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(folder / "end.png"));
    PngImage end;
    EXPECT_TRUE(read_png(folder / "pictures" / "end.png", end));
}

// A tmpfs mounted for the test, where it may mount one (as root).
class Tmpfs {
public:
    Tmpfs(const fs::path& at, const char* options) : at_(at) {
        mounted_ = geteuid() == 0 && mount("tavik", at.c_str(), "tmpfs", 0, options) == 0;
    }
    ~Tmpfs() {
        if (mounted_) umount(at_.c_str());
    }
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

// What the write will need is checked at start, by making the temporary file beside the target:
// a folder that cannot take it is refused with the system's reason before anything is drawn.
TEST(Outputs, AFolderThatCannotTakeTheNewFileIsRefusedAtStartWithTheReason) {
    TempDir folder;
    fs::copy_file(data_dir + "/tavik.cfg", folder / "tavik.cfg");
    fs::create_directory(folder / "read-only");
    Tmpfs read_only(folder / "read-only", "ro,size=64k");
    struct Case {
        fs::path path;
        const char* reason;
    };
    std::vector<Case> cases = {
        // 250 bytes fit a name; with the temporary file's dot and suffix they do not.
        {folder / std::string(250, 'n'), "File name too long"},
    };
    if (read_only.mounted())
        cases.push_back({folder / "read-only" / "out", "Read-only file system"});
    else
        std::fprintf(stderr, "skipping the read-only file system: needs root to mount a tmpfs\n");
    for (const Case& c : cases) {
        for (const char* option : output_options) {
            std::string what = c.path.filename().string().substr(0, 12) + " as " + option;
            RunResult result = run_tavik(folder, {option + c.path.string(), "--keys=3:Space"});
            EXPECT_EQ(result.status, 1) << what;
            EXPECT_EQ(result.err, "tavik: cannot write " + c.path.string() + ": " + c.reason + "\n")
                << what;
            EXPECT_FALSE(fs::exists(c.path)) << what;
        }
    }
}

// Runs binary with args under a file size limit (ulimit -f, in the shell's blocks).
RunResult run_with_size_limit(const std::string& blocks, const std::string& binary,
                              const std::vector<std::string>& args, const fs::path& folder) {
    std::vector<std::string> shell_args = {"-c", "ulimit -f " + blocks + " && exec \"$0\" \"$@\"",
                                           binary};
    shell_args.insert(shell_args.end(), args.begin(), args.end());
    return run_binary("/bin/sh", shell_args, folder, std::chrono::seconds(60));
}

// A recording that fills the disk, or reaches the file size limit, gives its space back as it
// fails: the snapshot and the text dump beside it are written whole, the recording's failure
// is reported, status 1, and no temporary file stays.
TEST(Outputs, ARecordingThatFillsTheDiskLeavesRoomForTheOtherFiles) {
    const std::vector<std::string> args = {
        "--display=none",   "--clock=virtual",    "--run-ticks=600",    "--record-size=native",
        "--record=run.gif", "--snapshot=end.png", "--text-dump=end.txt"};
    struct Case {
        const char* what;
        const char* reason;
    };
    for (Case c : {Case{"a full disk", "No space left on device"},
                   Case{"the file size limit", "File too large"}}) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        RunResult result;
        std::optional<Tmpfs> disk;
        if (std::string(c.what) == "a full disk") {
            disk.emplace(folder.path(), "size=256k");
            if (!disk->mounted()) {
                std::fprintf(stderr, "skipping the full disk: needs root to mount a tmpfs\n");
                continue;
            }
            result = run_binary(VORTELAN_BINARY, args, folder.path(), std::chrono::seconds(60));
        } else {
            // 256 blocks of 512 or 1024 bytes: room for the snapshot, not for the recording.
            result = run_with_size_limit("256", VORTELAN_BINARY, args, folder.path());
        }
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, std::string("vortelan: cannot record run.gif: ") + c.reason +
                                  "; the run goes on without it\nvortelan: cannot write "
                                  "run.gif: " +
                                  c.reason + "\n");
        EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"end.png", "end.txt"}));
        PngImage end;
        EXPECT_TRUE(read_png(folder / "end.png", end));
    }
}

}  // namespace
