/*
 * Runs the text-file channels against real files in a temporary folder: open_text_file ties a file
 * to a channel number, read_item or write_text moves through it, and close_file or close_all_files
 * ends it. A failed operation throws ProgramEnd, and last_error_report then gives the message to
 * compare. The writing tests check the folder's entries as well as the file, because a save goes
 * to a temporary file that takes the old one's place when close_file runs.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_channels.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class FileChannelsTest : public ::testing::Test {
protected:
    void SetUp() override { reset_machine(); }
    // Runs before the fixture's members are destroyed, so the channels are closed while dir still
    // exists. The hook is cleared because one test's hook refers to a local vector and must not
    // stay set for later tests.
    void TearDown() override {
        close_all_files();
        set_file_replaced_hook({});
    }

    // Writes bytes to a file in the temporary folder and opens it for reading on channel 1.
    std::string open_with(const std::string& bytes) {
        std::string path = (dir / "items.txt").string();
        write_file(path, bytes);
        open_text_file(path, 1, FileMode::reading);
        return path;
    }

    TempDir dir;
};

// items must list everything in bytes, since the test expects the read after the last one to fail.
struct TextCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> items;
};

TEST_F(FileChannelsTest, TextItemsFollowQuotesBlanksCommasAndLineEnds) {
    const TextCase cases[] = {
        {"blanks around, inner tab kept", "  a , b\tc  ,d\r\n", {"a", "b\tc", "d"}},
        {"quoted keeps blanks and commas, tail skipped",
         "\"  x, y  \" junk,next\r\n",
         {"  x, y  ", "next"}},
        {"quoted runs over line ends", "\"a\r\nb\"\r\nc", {"a\r\nb", "c"}},
        {"empty lines are empty items", "a\r\n\r\nb\n\nc\rd", {"a", "", "b", "", "c", "d"}},
        {"two commas give three items", "a,,b\r\n", {"a", "", "b"}},
        {"LF alone ends lines", "one\ntwo\n", {"one", "two"}},
        {"Ctrl-Z ends the file", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
        {"unterminated quote runs to the end", "\"open, to end", {"open, to end"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = open_with(c.bytes);
        std::string text;
        for (const std::string& expected : c.items) {
            read_item(1, text);
            EXPECT_EQ(text, expected);
        }
        // One read too many must stop, which proves that a final line end adds no empty item and
        // that nothing after Ctrl-Z is reached.
        EXPECT_THROW(read_item(1, text), ProgramEnd);
        EXPECT_EQ(last_error_report(), "Input past end of file: " + path);
        close_all_files();
    }
}

// The numbers are compared exactly, so each expected value is the float nearest to the decimal
// text, such as -0.4f.
struct NumberCase {
    const char* what;
    std::string bytes;
    std::vector<float> numbers;
};

// Blanks separate numbers, although they stay inside a text item. A comma met before any digit
// gives 0, but line ends ahead of a number are skipped: in "6 ,\r\n\r\n7" the item after 6 is 7,
// with no zero between them.
TEST_F(FileChannelsTest, NumbersEndAtCommasBlanksAndLineEnds) {
    const NumberCase cases[] = {
        {"written layout", "2,3,0\r\n5,4,4,-1,-1,1,-1\r\n", {2, 3, 0, 5, 4, 4, -1, -1, 1, -1}},
        {"blanks and line ends separate", "  4  5\r\n6 ,\r\n\r\n7\n8", {4, 5, 6, 7, 8}},
        {"halves and tenths stored as floats", "2.5,3.5,-0.4", {2.5f, 3.5f, -0.4f}},
        {"empty item is zero", ",5\r\n", {0, 5}},
        {"exponents with E or D, signs, bare point", "1E2 -1.5D-1 +.5 7.", {100, -0.15f, 0.5f, 7}},
        {"line ends before the end", "\r\n  9\r\n\r\n", {9}},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        open_with(c.bytes);
        // No case expects -99, so a first read that leaves the variable untouched is noticed.
        float number = -99;
        for (float expected : c.numbers) {
            read_item(1, number);
            EXPECT_EQ(number, expected);
        }
        EXPECT_THROW(read_item(1, number), ProgramEnd);
        EXPECT_TRUE(last_error_report().starts_with("Input past end of file"));
        close_all_files();
    }
}

// The report shows at most 20 characters of the item: the 26 letters are cut after t and gain
// three dots, while the 20 letters appear whole. Quotes are accepted around text but not around a
// number.
TEST_F(FileChannelsTest, NotANumberNamesFileAndItem) {
    const std::pair<const char*, const char*> cases[] = {
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst..."},
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
        {"1.2.3", "1.2.3"},
        {"--1", "--1"},
        {"1E", "1E"},
        {"12x", "12x"},
        {"\"5\"", "\"5\""},
    };
    for (const auto& [item, shown] : cases) {
        SCOPED_TRACE(item);
        // Two good numbers come first, so the bad one is item 3: the count runs on across the line
        // end instead of starting again.
        std::string path = open_with(std::string("1,2\r\n") + item + "\r\n");
        float number = 0;
        read_item(1, number);
        read_item(1, number);
        EXPECT_EQ(last_item_place(1), path + ", item 2");
        EXPECT_THROW(read_item(1, number), ProgramEnd);
        EXPECT_EQ(last_error_report(),
                  "Illegal function call: " + path + ", item 3: not a number: " + shown);
        close_all_files();
    }
}

TEST_F(FileChannelsTest, NamesResolveAsDos) {
    fs::create_directories(dir / "data");
    write_file(dir / "data" / "english.txt", "lower\r\n");
    write_file(dir / "data" / "Both.txt", "capital\r\n");
    write_file(dir / "data" / "both.txt", "exact\r\n");
    struct Case {
        std::string name;
        std::string first_item;
    };
    // The first item tells which file was opened. Both.txt and both.txt differ only in case, so an
    // exact match wins; BOTH.txt matches neither exactly and gets Both.txt, as B sorts before b.
    const Case cases[] = {
        {(dir / "DATA" / "ENGLISH.TXT").string(), "lower"},
        {(dir / "data" / "both.txt").string(), "exact"},
        {(dir / "Data" / "BOTH.txt").string(), "capital"},
        {std::string(TEST_DATA_DIR) + "/LANG/ENGLISH.TXT", "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_text_file(c.name, 1, FileMode::reading);
        std::string text;
        read_item(1, text);
        EXPECT_EQ(text, c.first_item);
        close_file(1);
    }

    // Relative names start from the current folder, as "tavik.cfg" and the argument do.
    fs::path before = fs::current_path();
    // The folder is changed back before the read, so an open channel must not depend on the
    // current folder any more.
    fs::current_path(dir.path());
    open_text_file("DATA/ENGLISH.TXT", 2, FileMode::reading);
    fs::current_path(before);
    std::string text;
    read_item(2, text);
    EXPECT_EQ(text, "lower");
}

TEST_F(FileChannelsTest, OpeningFailuresStop) {
    fs::create_directories(dir / "folder");
    write_file(dir / "plain.txt", "x");
    std::string missing_file = (dir / "missing.txt").string();
    std::string missing_folder = (dir / "nowhere" / "a.txt").string();
    std::string folder = (dir / "folder").string();
    std::string through_file = (dir / "plain.txt" / "a.txt").string();
    struct Case {
        std::string name;
        int channel;
        std::string report;
    };
    // Channel 1 is used for four failures in a row, so a failed open must leave its channel free;
    // otherwise the next report would say that it is already open. Channels 0 and 256 lie just
    // outside the valid range, whose top, 255, is opened below.
    const Case cases[] = {
        {missing_file, 1, "File not found: " + missing_file},
        {missing_folder, 1, "Path not found: " + missing_folder + " (No such file or directory)"},
        {through_file, 1, "Path not found: " + through_file + " (Not a directory)"},
        {folder, 1, "File not found: " + folder + " (Is a directory)"},
        {(dir / "plain.txt").string(), 0, "Illegal function call: channel 0 does not exist"},
        {(dir / "plain.txt").string(), 256, "Illegal function call: channel 256 does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(open_text_file(c.name, c.channel, FileMode::reading), ProgramEnd);
        EXPECT_EQ(last_error_report(), c.report);
    }

    open_text_file((dir / "plain.txt").string(), 255, FileMode::reading);
    EXPECT_THROW(open_text_file((dir / "plain.txt").string(), 255, FileMode::reading), ProgramEnd);
    EXPECT_EQ(last_error_report(), "Illegal function call: channel 255 is already open");
    std::string text;
    // Reading a channel that is not open stops the program, while closing one does nothing.
    EXPECT_THROW(read_item(3, text), ProgramEnd);
    close_file(3);  // not open: nothing happens
}

TEST_F(FileChannelsTest, Utf8FilesReadAsCp866) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string item;
    };
    // A byte-order mark is dropped, or it would become part of the first item. Without a mark the
    // bytes themselves decide: 0x8C can only continue a UTF-8 character, not start one, so the
    // last case cannot be UTF-8 and passes through unchanged.
    const Case cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF\xD0\x9C\xD0\xB8\xD1\x80\r\n",
         "\x8C\xA8\xE0"},
        {"UTF-8 without a mark", "\xD0\x9C\xD0\xB8\xD1\x80,x", "\x8C\xA8\xE0"},
        {"mark on plain ASCII", "\xEF\xBB\xBFplain", "plain"},
        {"CP866 bytes stay as they are", "\x8C\xA8\xE0\r\n", "\x8C\xA8\xE0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_with(c.bytes);
        std::string text;
        read_item(1, text);
        EXPECT_EQ(text, c.item);
        close_file(1);
    }
}

TEST_F(FileChannelsTest, WritingGivesExactBytesAndNoLeftovers) {
    std::string path = (dir / "tavik.cfg").string();
    open_text_file(path, 1, FileMode::writing);
    // The last argument says whether the text ends its line with CR LF. With false the next write
    // goes on in the same line, so "7," and "8" give "7,8".
    write_text(1, "2,3,0", true);
    write_text(1, "7,", false);
    write_text(1, "8", true);
    close_file(1);
    EXPECT_EQ(read_whole_file(path), "2,3,0\r\n7,8\r\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"tavik.cfg"});
    // This is mode 0644: a temporary file readable by its owner alone must not pass that
    // restriction on to the saved file.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

// The save keeps the name found on disk. A second file called tavik.cfg beside TAVIK.CFG would
// leave two candidates for later lookups.
TEST_F(FileChannelsTest, SaveReplacesTheFileThatMatchesIgnoringCase) {
    write_file(dir / "TAVIK.CFG", "old\r\n");
    open_text_file((dir / "tavik.cfg").string(), 1, FileMode::writing);
    write_text(1, "new", true);
    EXPECT_EQ(read_whole_file(dir / "TAVIK.CFG"), "old\r\n");  // whole until the close
    close_file(1);
    EXPECT_EQ(read_whole_file(dir / "TAVIK.CFG"), "new\r\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"TAVIK.CFG"});
}

TEST_F(FileChannelsTest, UnclosedSaveAtTheEndLeavesTheOldFile) {
    write_file(dir / "tavik.cfg", "old\r\n");
    open_text_file((dir / "tavik.cfg").string(), 7, FileMode::writing);
    write_text(7, "half", false);
    // Unlike close_file, this drops a save in progress, so half-written text does not replace a
    // good file when the program ends early.
    close_all_files();
    EXPECT_EQ(read_whole_file(dir / "tavik.cfg"), "old\r\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"tavik.cfg"});
}

// Both failures must show when the file is opened, before the program has written anything.
TEST_F(FileChannelsTest, FolderThatCannotTakeTheSaveStops) {
    std::string missing = (dir / "nowhere" / "tavik.cfg").string();
    EXPECT_THROW(open_text_file(missing, 1, FileMode::writing), ProgramEnd);
    EXPECT_EQ(last_error_report(), "Path not found: " + missing + " (No such file or directory)");

    // Root may write to the folder whatever its mode says, so the open below would succeed.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    fs::create_directories(dir / "locked");
    write_file(dir / "locked" / "tavik.cfg", "old\r\n");
    // Without write permission the folder can still be searched and listed, but it takes no new
    // file, and that is enough to refuse the save even though tavik.cfg itself is writable.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    std::string locked = (dir / "locked" / "tavik.cfg").string();
    EXPECT_THROW(open_text_file(locked, 1, FileMode::writing), ProgramEnd);
    EXPECT_EQ(last_error_report(), "Path not found: " + locked + " (Permission denied)");
    // Removing entries needs write permission on their folder, so it is given back to let the
    // temporary folder be emptied later.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_EQ(read_whole_file(locked), "old\r\n");
    EXPECT_EQ(folder_entries(dir / "locked"), std::vector<std::string>{"tavik.cfg"});
}

// The hook hears of each file a close put in place, by the path replaced, and of nothing else:
// not a read, not a save dropped at the end, not a save that could not start.
TEST_F(FileChannelsTest, OnlyAPlacedSaveCallsTheFileReplacedHook) {
    std::vector<std::string> replaced;
    set_file_replaced_hook([&](const std::string& path) { replaced.push_back(path); });
    write_file(dir / "TAVIK.CFG", "old\r\n");
    open_text_file((dir / "tavik.cfg").string(), 1, FileMode::reading);
    close_file(1);
    open_text_file((dir / "tavik.cfg").string(), 2, FileMode::writing);
    write_text(2, "dropped", true);
    close_all_files();
    EXPECT_THROW(open_text_file((dir / "nowhere" / "a.cfg").string(), 3, FileMode::writing),
                 ProgramEnd);
    EXPECT_TRUE(replaced.empty());

    open_text_file((dir / "tavik.cfg").string(), 4, FileMode::writing);
    write_text(4, "new", true);
    // Writing alone must not call the hook; the file is replaced at the close.
    EXPECT_TRUE(replaced.empty());
    close_file(4);
    // The file was opened as tavik.cfg, but the hook gets the spelling on disk.
    EXPECT_EQ(replaced, std::vector<std::string>{(dir / "TAVIK.CFG").string()});
    EXPECT_EQ(read_whole_file(dir / "TAVIK.CFG"), "new\r\n");
}

// A write that fails part-way (here: the file size limit) removes the half-written file.
TEST_F(FileChannelsTest, FailedWriteRemovesTheTemporaryFile) {
    write_file(dir / "tavik.cfg", "old\r\n");
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without privileges.
    small.rlim_cur = 100;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error instead, and the report carries its text.
    auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    std::string path = (dir / "tavik.cfg").string();
    open_text_file(path, 1, FileMode::writing);
    // The 5000 characters go far past the 100 bytes allowed. Either call may be the one that
    // stops, since written text can wait in a buffer until the close.
    EXPECT_THROW(
        {
            write_text(1, std::string(5000, 'x'), true);
            close_file(1);
        },
        ProgramEnd);
    // The limit and the handler apply to the whole process, so they are restored before the checks
    // and the tests that follow.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(last_error_report(), "Disk full: " + path + " (File too large)");
    EXPECT_EQ(read_whole_file(path), "old\r\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"tavik.cfg"});
    close_file(1);  // already dropped by the failure
}

}  // namespace
