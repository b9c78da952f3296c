// tavik in a terminal typed at with a Russian keyboard layout: the keys of M and S, which send
// ь and ы there, open the settings screen and save, in a UTF-8 locale and in one that is not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/pty_program.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

ino_t inode_of(const fs::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(TerminalLayout, RussianLettersOnTheKeysOfMAndSOpenTheSettingsAndSave) {
    struct Case {
        const char* locale;
        std::string letters;  // ь then ы, as the terminal sends them
    };
    const Case cases[] = {
        {"C.UTF-8", "\xd1\x8c\xd1\x8b"}, {"C", "\xec\xeb"},  // CP866
    };
    for (const Case& c : cases) {
        TempDir folder;
        fs::copy_file(std::string(PROJECT_DATA_DIR) + "/tavik.cfg", folder / "tavik.cfg");
        ino_t before = inode_of(folder / "tavik.cfg");
        PtyProgram run(TAVIK_BINARY,
                       {"--display=terminal", "--terminal-pixels=blocks", "--speed=10",
                        "--text-dump=end.txt", std::string(PROJECT_DATA_DIR) + "/russian.txt"},
                       folder.path(), {{"LC_ALL", c.locale}});
        ASSERT_TRUE(run.read_until("\x1b[?1049h", 10s)) << c.locale << ": never drew";
        ASSERT_TRUE(run.type(c.letters, 10s)) << c.locale;
        // A save replaces the file through a rename: a new inode.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (inode_of(folder / "tavik.cfg") == before &&
               std::chrono::steady_clock::now() < deadline)
            run.read_some(20);
        EXPECT_NE(inode_of(folder / "tavik.cfg"), before) << c.locale << ": not saved";
        kill(run.pid(), SIGTERM);
        while (!run.wait_for_end(0ms) && std::chrono::steady_clock::now() < deadline)
            run.read_some(20);
        ASSERT_TRUE(run.wait_for_end(0ms)) << c.locale << ": still running";
        EXPECT_NE(read_whole_file(folder / "end.txt").find("S         сохранить настройки"),
                  std::string::npos)
            << c.locale << ": the settings screen is not shown";
    }
}

}  // namespace
