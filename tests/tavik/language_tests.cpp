/*
 * Loads small language files from a temporary folder through the player's command argument and
 * checks the resulting table and texts. Items are taken in order: three headings, a name and a
 * description per effect record, then texts 0 to 20. Since position alone decides what an item is,
 * one extra item shifts all that follow, and one too few ends the program.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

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
    // Closes the channels while folder_ still exists, as members are destroyed after TearDown.
    void TearDown() override { close_all_files(); }

    // Writes the file and loads it for n effect records.
    void load(const std::string& bytes, int n) {
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before the load opens the file.
        std::ofstream(folder_ / "lang.txt", std::ios::binary) << bytes;
        // The file's path reaches the player as the command argument.
        ASSERT_EQ(set_host_args({(folder_ / "lang.txt").string()}), "");
        // Must precede the load: it sets how many name and description pairs are taken before the
        // texts.
        player().effect_count = static_cast<int16_t>(n);
        load_language_file();
    }

    TempDir folder_;
};

std::string numbered_texts(int from) {
    std::string lines;
    for (int i = from; i <= 20; ++i) lines += "text " + std::to_string(i) + "\r\n";
    return lines;
}

// Names become exactly 20 characters and descriptions 15, so "short" gains ten blanks.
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
    // Four items come before "text 2", so it lands at index 4 and the last two lines stay unread.
    EXPECT_EQ(player().screen_texts[0], "padded name");
    EXPECT_EQ(player().screen_texts[1], "  quoted, kept  ");
    EXPECT_EQ(player().screen_texts[2], "");
    EXPECT_EQ(player().screen_texts[3], "Free running: no yes ");
    EXPECT_EQ(player().screen_texts[4], "text 2");
}

TEST_F(LanguageTest, CommaInTheHeadingShiftsEveryLaterText) {
    // The unquoted comma splits the first line in two, so "h2" becomes the third heading and "h3"
    // text 0.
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
    // Starting at 1 gives 20 items for 21 texts, so the last read fails.
    EXPECT_THROW(load("h1\r\nh2\r\nh3\r\n" + numbered_texts(1), 0), ProgramEnd);
    EXPECT_NE(last_error_report().find("Input past end of file"), std::string_view::npos);
    close_all_files();
    ASSERT_EQ(set_host_args({(folder_ / "missing.txt").string()}), "");
    // Called directly, because load would write its file and point the argument at it.
    EXPECT_THROW(load_language_file(), ProgramEnd);
    EXPECT_NE(last_error_report().find("File not found"), std::string_view::npos);
}

}  // namespace
