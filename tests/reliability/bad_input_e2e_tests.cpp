// Bad options, files and arguments, tried on the programs themselves: each ends at once with its
// exit status and one message, writes nothing and never hangs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

// The strings below must stay in this order: start_hint is built from data_dir, and tavik_cases
// copies start_hint, try_help and data_dir into its rows while the program loads. Within one
// source file such objects are initialized from top to bottom, so a table moved above them would
// read strings not yet constructed.
const std::string data_dir = PROJECT_DATA_DIR;
// After the refusal or a missing language file, how to start tavik from this tree.
const std::string start_hint = "tavik: to start it here: tavik " + data_dir + "/english.txt\n";
// The leading newline ends the message it is appended to, so the rows of the table write their
// message without one. An option error is thus two lines on standard error.
const std::string try_help = "\nTry 'tavik --help' for more information.\n";

// Replaces whatever the file held, which is how the cases swap the copied tavik.cfg for their own.
// The stream is a temporary, so the file is flushed and closed before the function returns and the
// program under test sees all of it.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The shipped English file with its last item (screen text 20) left out.
std::string english_without_last_item() {
    // Line ends after the last item are dropped first, or the search below would find the newline
    // that closes the file and remove nothing but that. "a\r\nb\r\n" becomes "a\r\nb", and the cut
    // after its last newline leaves "a\r\n".
    std::string text = read_whole_file(data_dir + "/english.txt");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.substr(0, text.find_last_of('\n') + 1);
}

// The shipped English file with the first start-screen line replaced by a text of size bytes.
std::string english_with_huge_text(size_t size) {
    std::string text = read_whole_file(data_dir + "/english.txt");
    size_t at = 0;
    for (int line = 0; line < 3 + 20 + 12; ++line) at = text.find('\n', at) + 1;
    // The tail starts at the newline that ended the old line, so the number of lines, and with it
    // the place of each later item, stays the same.
    return text.substr(0, at) + std::string(size, 'x') + text.substr(text.find('\n', at));
}

// Near the largest argument Linux passes (128 KiB).
std::string huge_key_list() {
    std::string list = "--keys=0:a";
    // Every tick from 0 to 9999 gets one key. The entries take 4 to 7 bytes with their comma,
    // which makes 68896 bytes in a single argument, below the 131072 that Linux accepts.
    for (int tick = 1; tick < 10000; ++tick) list += "," + std::to_string(tick) + ":x";
    return list;
}

// Every file in the folder with its bytes.
std::map<std::string, std::string> contents(const fs::path& folder) {
    // The map sorts by relative path, so two listings compare equal whatever order the folder is
    // read in.
    std::map<std::string, std::string> files;
    // Whatever is not a regular file is only marked, not opened. This matters for the cases with a
    // FIFO and with a link to /dev/zero: reading the first would block the test itself, and
    // reading the second would never end.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().lexically_relative(folder).string()] =
            entry.is_regular_file() ? read_whole_file(entry.path()) : "<folder>";
    return files;
}

// One row of a case table, carried out by check(). The members with defaults come last, so that a
// row whose message is known exactly can stop after err.
struct BadInput {
    const char* what;
    std::function<void(const fs::path&)> prepare;  // the working folder holds the shipped tavik.cfg
    std::vector<std::string> args;                 // after the host options
    // In these tables 2 stands for a refused option or argument, 1 for a file that cannot be used,
    // and 0 for a run that ends normally, which includes tavik started with no language file or a
    // blank one.
    int status;
    std::string err;  // standard error exactly, or its start when err_is_prefix
    // For messages whose tail is not spelled out in the table, such as quoted bytes of a binary or
    // a very long argument.
    bool err_is_prefix = false;
    // Compared exactly in every case, so the default demands that nothing is printed on standard
    // output.
    std::string out = "";
    // The newlines in the whole of standard error. It keeps a prefix match from passing when more
    // lines follow than expected.
    int err_lines = 1;  // when err_is_prefix
};

// For rows whose fault lies in the arguments alone.
void no_change(const fs::path&) {}

// A language file that cannot be opened as a regular file is answered with start_hint as well; one
// that opens but ends too early gets only its own message. Rows about tavik.cfg name the good
// english.txt, so that the settings file is the only thing wrong.
const BadInput tavik_cases[] = {
    {"no argument",
     no_change,
     {},
     0,
     start_hint,
     false,
     "Please run VODUVedo.riv or TAVIKeng.bat\n"},
    {"a blank argument",
     no_change,
     {"   "},
     0,
     start_hint,
     false,
     "Please run VODUVedo.riv or TAVIKeng.bat\n"},
    {"a missing language file",
     no_change,
     {"nosuch.txt"},
     1,
     "tavik: File not found: nosuch.txt\n" + start_hint},
    {"a folder as the language file",
     [](const fs::path& f) { fs::create_directory(f / "sub"); },
     {"sub"},
     1,
     "tavik: File not found: sub (Is a directory)\n" + start_hint},
    {"a path through a file",
     [](const fs::path& f) { write(f / "lang.txt", "x"); },
     {"lang.txt/x"},
     1,
     "tavik: Path not found: lang.txt/x (Not a directory)\n" + start_hint},
    {"an empty language file",
     [](const fs::path& f) { write(f / "empty.txt", ""); },
     {"empty.txt"},
     1,
     "tavik: Input past end of file: empty.txt\n"},
    {"a language file with fewer items",
     [](const fs::path& f) { write(f / "short.txt", english_without_last_item()); },
     {"short.txt"},
     1,
     "tavik: Input past end of file: short.txt\n"},
    {"a binary language file",
     [](const fs::path& f) { write(f / "bin.dat", read_whole_file(TAVIK_BINARY).substr(0, 4096)); },
     {"bin.dat"},
     1,
     "tavik: Input past end of file: bin.dat\n"},
    {"a missing tavik.cfg",
     [](const fs::path& f) { fs::remove(f / "tavik.cfg"); },
     {data_dir + "/english.txt"},
     1,
     "tavik: File not found: tavik.cfg\ntavik: ",  // and where a default is
     true,
     "",
     2},
    {"a folder as tavik.cfg",
     [](const fs::path& f) {
         // The copy made by check() already holds the name, so it has to go before a folder can
         // take it.
         fs::remove(f / "tavik.cfg");
         fs::create_directory(f / "tavik.cfg");
     },
     {data_dir + "/english.txt"},
     1,
     "tavik: File not found: tavik.cfg (Is a directory)\n"},
    {"an empty tavik.cfg",
     [](const fs::path& f) { write(f / "tavik.cfg", ""); },
     {data_dir + "/english.txt"},
     1,
     "tavik: Input past end of file: tavik.cfg\n"},
    {"a tavik.cfg with fewer items",
     [](const fs::path& f) { write(f / "tavik.cfg", "10,18,0\r\n1,2,3\r\n"); },
     {data_dir + "/english.txt"},
     1,
     "tavik: Input past end of file: tavik.cfg\n"},
    {"a tavik.cfg with a huge N",
     [](const fs::path& f) { write(f / "tavik.cfg", "30000,18,0\r\n"); },
     {data_dir + "/english.txt"},
     1,
     "tavik: Subscript out of range: tavik.cfg, item 1: effect count 30000 outside 0..20\n"},
    {"a tavik.cfg with a huge value",
     [](const fs::path& f) { write(f / "tavik.cfg", "1e30,1,1"); },
     {data_dir + "/english.txt"},
     1,
     "tavik: Illegal function call: tavik.cfg, item 1: value 1e30 outside -32768..32767\n"},
    {"a tavik.cfg with a 23-digit value, too long to quote whole",
     [](const fs::path& f) { write(f / "tavik.cfg", "12345678901234567890123,1,1"); },
     {data_dir + "/english.txt"},
     1,
     "tavik: Illegal function call: tavik.cfg, item 1: value 12345678901234567890... outside "
     "-32768..32767\n"},
    {"a tavik.cfg whose weights overfill the list",
     [](const fs::path& f) {
         // The first line holds items 1 to 3 and the second items 4 to 10, so item 11 is the 2
         // that opens the third line. With the 1000 before it the sum is 1002, one above the
         // limit.
         write(f / "tavik.cfg", "2,18,0\r\n1000,0,0,1,1,1,1\r\n2,0,0,1,1,1,1\r\n");
     },
     {data_dir + "/english.txt"},
     1,
     "tavik: Subscript out of range: tavik.cfg, item 11: weight sum above 1001\n"},
    {"a binary tavik.cfg",
     [](const fs::path& f) {
         // The program's own first 4096 bytes serve as binary data. How they are quoted is left
         // open; the row checks the start of the message and that it stays on one line.
         write(f / "tavik.cfg", read_whole_file(TAVIK_BINARY).substr(0, 4096));
     },
     {data_dir + "/english.txt"},
     1,
     "tavik: Illegal function call: tavik.cfg, item 1: not a number: ",
     true},
    // Inputs that would block or never end are refused before a byte is read.
    {"a FIFO as the language file",
     [](const fs::path& f) { mkfifo((f / "fifo.txt").c_str(), 0644); },
     {"fifo.txt"},
     1,
     "tavik: File not found: fifo.txt (not a regular file)\n" + start_hint},
    {"/dev/zero through a link as tavik.cfg",
     [](const fs::path& f) {
         // A link cannot be created over an existing name, so the copied file is removed first.
         fs::remove(f / "tavik.cfg");
         fs::create_symlink("/dev/zero", f / "tavik.cfg");
     },
     {data_dir + "/english.txt"},
     1,
     "tavik: File not found: tavik.cfg (not a regular file)\n"},
    {"a tavik.cfg of 17 MiB",
     [](const fs::path& f) { fs::resize_file(f / "tavik.cfg", 17 << 20); },
     {data_dir + "/english.txt"},
     1,
     "tavik: Out of memory: tavik.cfg (larger than 16 MiB)\n"},
    // What a file holds is shown, never acted on by the terminal.
    {"control bytes in tavik.cfg",
     [](const fs::path& f) { write(f / "tavik.cfg", "\x1b]0;x\x07\x1b[2J,1,1\r\n"); },
     {data_dir + "/english.txt"},
     1,
     "tavik: Illegal function call: tavik.cfg, item 1: not a number: "
     "\\x1b]0;x\\x07\\x1b[2J\n"},
    {"a name with control bytes",
     no_change,
     {"a\x1b[2Jb\x9b.txt"},
     1,
     "tavik: File not found: a\\x1b[2Jb\\x9b.txt\n" + start_hint},
    // A bad input stops before anything is drawn: none of the end's files is written.
    {"a missing language file with the end's files asked for",
     no_change,
     {"--snapshot=end.png", "--text-dump=end.txt", "--record=run.gif", "Missing.txt"},
     1,
     "tavik: File not found: Missing.txt\n" + start_hint},
    {"a bad --scale",
     no_change,
     {"--scale=abc", "x"},
     2,
     "tavik: option --scale: must be a whole number from 1 to 16" + try_help},
    {"a --time past midnight",
     no_change,
     {"--time=24:00:00", "x"},
     2,
     "tavik: option --time: must be HH:MM:SS.hh" + try_help},
    {"a --keys tick beyond 64 bits",
     no_change,
     {"--keys=99999999999999999999:a", "x"},
     2,
     "tavik: option --keys: must be a list of TICK:KEY, TICK from 0 to 1099511627776" + try_help},
    {"a --run-ticks the clock cannot reach",
     no_change,
     {"--run-ticks=9223372036854775807", "x"},
     2,
     "tavik: option --run-ticks: must be a whole number of ticks from 0 to 1099511627776" +
         try_help},
    {"a --speed in hexadecimal",
     no_change,
     {"--speed=0x10", "x"},
     2,
     "tavik: option --speed: must be a number from 0.1 to 100" + try_help},
    {"a --time for the real clock",
     no_change,
     {"--time=12:00:00", "--clock=real", "x"},
     2,
     "tavik: option --time: needs --clock=virtual" + try_help},
    {"an empty --keys",
     no_change,
     {"--keys=", "x"},
     2,
     "tavik: option --keys: needs a value" + try_help},
    {"binary bytes as an option",
     no_change,
     {"--\x01\xff", "x"},
     2,
     "tavik: unknown option --\\x01\\xff" + try_help},
};

// Host options that end a good run quickly; bad options come after them and win. With no config
// folder to fall back on, the start folder's tavik.cfg is the only one.
RunResult run(const std::string& binary, const BadInput& c, const fs::path& folder) {
    std::vector<std::string> args = {"--display=none", "--clock=virtual", "--run-ticks=30"};
    // The order counts where a case repeats an option set above: the row with --clock=real gets
    // its message only because the later value replaces --clock=virtual.
    args.insert(args.end(), c.args.begin(), c.args.end());
    return run_binary(binary, args, folder, std::chrono::seconds(60), no_config_folder);
}

// Each case gets a folder of its own, so nothing a case prepares or leaves reaches the next. The
// checks are EXPECT, not ASSERT: after a mismatch the remaining checks and cases still run, and
// c.what tells which case failed.
void check(const std::string& binary, const BadInput& c) {
    TempDir folder;
    fs::copy_file(data_dir + "/tavik.cfg", folder / "tavik.cfg");
    c.prepare(folder.path());
    // Taken after prepare, so that the case's own changes are not counted as the program's.
    std::map<std::string, std::string> before = contents(folder.path());
    RunResult result = run(binary, c, folder.path());
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err;
    if (c.err_is_prefix) {
        // When standard error is shorter than the expected start, substr returns all of it and the
        // comparison fails without throwing.
        EXPECT_EQ(result.err.substr(0, c.err.size()), c.err) << c.what;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.err_lines) << c.what;
    } else {
        EXPECT_EQ(result.err, c.err) << c.what;
    }
    EXPECT_EQ(result.out, c.out) << c.what;
    // Names and bytes must both match, so a file removed or altered shows as well as a new one.
    EXPECT_EQ(contents(folder.path()), before) << c.what << ": something was written";
}

TEST(BadInputs, TavikStopsWithItsMessageAndWritesNothing) {
    for (const BadInput& c : tavik_cases) check(TAVIK_BINARY, c);
}

TEST(BadInputs, VortelanRefusesBadOptionsAndArguments) {
    // These runs go through the same run(), so the host options there must be valid for vortelan
    // too, or each case would fail on them instead of on its own fault.
    const BadInput cases[] = {
        {"an unknown option",
         no_change,
         {"--bogus"},
         2,
         "vortelan: unknown option --bogus\nTry 'vortelan --help' for more information.\n"},
        {"an argument",
         no_change,
         {"foo", "bar"},
         2,
         "vortelan: unexpected argument 'foo': it takes only options\n"
         "Try 'vortelan --help' for more information.\n"},
        {"an argument in control characters",
         no_change,
         {"\x1b[2J\xff"},
         2,
         "vortelan: unexpected argument '\\x1b[2J\\xff': it takes only options\n"
         "Try 'vortelan --help' for more information.\n"},
        {"an argument of 100000 bytes",
         no_change,
         {std::string(100000, 'a')},
         2,
         "vortelan: unexpected argument 'aaaa",
         true,
         "",
         2},
        {"the language file as an option",
         no_change,
         {"--language=english.txt"},
         2,
         "vortelan: unknown option --language\nTry 'vortelan --help' for more information.\n"},
        {"a snapshot into a missing folder",
         no_change,
         {"--snapshot=/nonexistent-folder/end.png"},
         1,
         "vortelan: cannot write /nonexistent-folder/end.png: No such file or directory\n"},
    };
    for (const BadInput& c : cases) check(VORTELAN_BINARY, c);
}

// Big inputs that are still good run to their end rather than hang.
TEST(BadInputs, HugeButValidInputsRunToTheEnd) {
    // An empty err is still compared exactly: a good run must print nothing. check() also requires
    // the folder to be unchanged, so these rows ask for no output files.
    const BadInput cases[] = {
        {"a screen text of 2 MB",
         [](const fs::path& f) { write(f / "huge.txt", english_with_huge_text(2 << 20)); },
         {"huge.txt"},
         0,
         ""},
        {"10000 scripted keys", no_change, {huge_key_list(), data_dir + "/english.txt"}, 0, ""},
        {"an empty effect table",
         [](const fs::path& f) { write(f / "tavik.cfg", "0,0,0\r\n"); },
         {data_dir + "/english.txt"},
         0,
         ""},
    };
    for (const BadInput& c : cases) check(TAVIK_BINARY, c);
}

}  // namespace
