// --language=FILE, the language file as a screen-saver settings dialog writes it: the run it
// starts is the run the command tail starts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LanguageOption : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(TAVIK_BINARY).empty()) GTEST_SKIP() << "tavik is not built";
        for (const char* file : {"tavik.cfg", "english.txt"})
            fs::copy_file(fs::path(PROJECT_DATA_DIR) / file, folder / file);
    }
    // A short headless run that ends on the settings screen, whose texts come from the file.
    RunResult run(std::vector<std::string> args, const std::string& dump) {
        std::vector<std::string> all = {"--display=none", "--clock=virtual", "--run-ticks=60",
                                        "--keys=3:Space,20:M", "--text-dump=" + dump};
        all.insert(all.end(), args.begin(), args.end());
        return run_binary(TAVIK_BINARY, all, folder.path());
    }
    TempDir folder;
};

TEST_F(LanguageOption, RunsAsTheCommandTailDoes) {
    RunResult by_tail = run({"english.txt"}, "tail.txt");
    RunResult by_option = run({"--language=english.txt", "-fps"}, "option.txt");
    ASSERT_EQ(by_tail.status, 0) << by_tail.err;
    ASSERT_EQ(by_option.status, 0) << by_option.err;
    std::string dump = file_bytes(folder / "tail.txt");
    EXPECT_NE(dump.find("tavik.cfg"), std::string::npos) << dump;  // the settings screen shows
    EXPECT_EQ(file_bytes(folder / "option.txt"), dump);
    EXPECT_EQ(by_option.out, by_tail.out);
}

TEST_F(LanguageOption, WithACommandTailTooIsABadOption) {
    RunResult both = run({"--language=english.txt", "english.txt"}, "both.txt");
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err,
              "tavik: option --language: the command tail names a file as well\n"
              "Try 'tavik --help' for more information.\n");
    EXPECT_FALSE(fs::exists(folder / "both.txt"));
}

}  // namespace
