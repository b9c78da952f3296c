#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/cp866.h"
#include "platform/file_channels.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "support/host_args.h"
#include "support/temp_dir.h"
#include "tavik/config/effect_table.h"
#include "tavik/config/language.h"
#include "tavik/state/player_state.h"

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override { reset_tavik(); }
    void TearDown() override { close_all_files(); }

    // Writes the file and loads it for n effect records.
    void load(const std::string& bytes, int n) {
        std::ofstream(folder_ / "lang.txt", std::ios::binary) << bytes;
        // The file's path reaches the player as the command argument.
        ASSERT_EQ(set_host_args({(folder_ / "lang.txt").string()}), "");
        player().effect_count = static_cast<int16_t>(n);
        load_language_file();
    }

    TempDir folder_;
};

std::string without_padding(const std::string& field) {
    return field.substr(0, field.find_last_not_of(' ') + 1);
}

std::string numbered_texts(int from) {
    std::string lines;
    for (int i = from; i <= 20; ++i) lines += "text " + std::to_string(i) + "\r\n";
    return lines;
}

TEST_F(LanguageTest, NamesAndDescriptionsAreCutOrPadded) {
    load(
        "h1\r\nh2\r\nh3\r\n"
        "A name of twenty-five char\r\nshort\r\n"
        "Brief\r\nA description longer than fifteen\r\n" +
            numbered_texts(0),
        2);
    EXPECT_EQ(player().effect_table[1].name, "A name of twenty-fiv");
    EXPECT_EQ(player().effect_table[1].description, "short          ");
    EXPECT_EQ(player().effect_table[2].name, "Brief               ");
    EXPECT_EQ(player().effect_table[2].description, "A description l");
    EXPECT_EQ(player().screen_texts[0], "text 0");
    EXPECT_EQ(player().screen_texts[20], "text 20");
}

TEST_F(LanguageTest, QuotesKeepBlanksAndCommasAndEmptyLinesAreItems) {
    load(
        "h1\r\nh2\r\nh3\r\n"
        "   padded name   \r\n\"  quoted, kept  \"\r\n"
        "\r\n\"Free running: no yes \"\r\n" +
            numbered_texts(2),
        0);
    EXPECT_EQ(player().screen_texts[0], "padded name");
    EXPECT_EQ(player().screen_texts[1], "  quoted, kept  ");
    EXPECT_EQ(player().screen_texts[2], "");
    EXPECT_EQ(player().screen_texts[3], "Free running: no yes ");
    EXPECT_EQ(player().screen_texts[4], "text 2");
}

TEST_F(LanguageTest, CommaInTheHeadingShiftsEveryLaterText) {
    load("Texts, English\r\nh2\r\nh3\r\n" + numbered_texts(0), 0);
    EXPECT_EQ(player().screen_texts[0], "h3");
    EXPECT_EQ(player().screen_texts[1], "text 0");
    EXPECT_EQ(player().screen_texts[20], "text 19");
}

TEST_F(LanguageTest, LinesAfterTheLastTextAreNeverRead) {
    load("h1\r\nh2\r\nh3\r\n" + numbered_texts(0) + "more\r\n\"unterminated\r\n", 0);
    EXPECT_EQ(player().screen_texts[20], "text 20");
}

TEST_F(LanguageTest, TooFewItemsOrNoFileStopsTheProgram) {
    EXPECT_THROW(load("h1\r\nh2\r\nh3\r\n" + numbered_texts(1), 0), ProgramEnd);
    EXPECT_NE(last_error_report().find("Input past end of file"), std::string_view::npos);
    close_all_files();
    ASSERT_EQ(set_host_args({(folder_ / "missing.txt").string()}), "");
    EXPECT_THROW(load_language_file(), ProgramEnd);
    EXPECT_NE(last_error_report().find("File not found"), std::string_view::npos);
}

// The shipped files fit ten records: names and descriptions within their fields, start texts
// within the 40-column row, and a free-running text with its two words.
TEST_F(LanguageTest, ProjectLanguageFilesFitTheLayout) {
    for (const char* file : {"english.txt", "russian.txt"}) {
        SCOPED_TRACE(file);
        std::string bytes = read_whole_file(std::string(PROJECT_DATA_DIR) + "/" + file);
        std::string cp866;
        ASSERT_TRUE(utf8_to_cp866(bytes, cp866));
        close_all_files();
        player().effect_table = {};
        ASSERT_EQ(set_host_args({std::string(PROJECT_DATA_DIR) + "/" + file}), "");
        player().effect_count = 10;
        load_language_file();
        // A field that was cut no longer matches a whole line of the file.
        for (int k = 1; k <= 10; ++k) {
            EXPECT_NE(cp866.find(without_padding(player().effect_table[k].name) + "\r\n"),
                      std::string::npos)
                << "name of record " << k << " was cut";
            EXPECT_NE(cp866.find(without_padding(player().effect_table[k].description) + "\r\n"),
                      std::string::npos)
                << "description of record " << k << " was cut";
        }
        for (int i = 12; i <= 19; ++i) EXPECT_LE(player().screen_texts[i].size(), 40u) << i;
        EXPECT_GE(player().screen_texts[20].size(), 8u);
        for (int i = 0; i <= 20; ++i) EXPECT_FALSE(player().screen_texts[i].empty()) << i;
    }
}

}  // namespace
