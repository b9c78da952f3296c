// The shipped tavik.cfg, the soak's every_effect.cfg and both language files agree with the
// effect table: one record and one name and description per effect, within their fields, and
// no item left over. A count that disagrees would shift every later text without an error.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/file_channels.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "tavik/effects/effects.h"
#include "tavik/state/player_state.h"

namespace {

constexpr int channel = 1;
const std::string data_dir = PROJECT_DATA_DIR;
const int effects = static_cast<int>(std::ssize(effect_list));

class ShippedData : public ::testing::Test {
protected:
    void SetUp() override { reset_tavik(); }
    void TearDown() override { close_all_files(); }

    std::string next_text() {
        std::string text;
        read_item(channel, text);
        return text;
    }
    int next_number() {
        float number = 0;
        read_item(channel, number);
        return static_cast<int>(number);
    }
    // Whether the open file has no item left: a further read stops at its end.
    bool at_end_of_file() {
        try {
            next_text();
        } catch (const ProgramEnd&) {
            return last_error_report().find("Input past end") != std::string_view::npos;
        }
        return false;
    }
};

// The record numbers of the table are 1 to its size, each once: record k runs effect index
// k - 1, and a configuration of that many records gives every effect its own.
TEST_F(ShippedData, EffectTableHoldsRecordsOneToItsSize) {
    for (int k = 1; k <= effects; ++k) {
        const EffectEntry* entry = effect_with_record(k);
        ASSERT_NE(entry, nullptr) << "no effect has record " << k;
        EXPECT_EQ(entry, &effect_list[k - 1]) << "record " << k << " is out of order";
    }
    EXPECT_LE(effects, max_effect_records);
}

TEST_F(ShippedData, ConfigurationsHoldOneRecordPerEffect) {
    // The soak's table sits with the reliability tests, beside the data folder.
    for (const std::string& path :
         {data_dir + "/tavik.cfg", data_dir + "/../tests/reliability/data/every_effect.cfg"}) {
        SCOPED_TRACE(path);
        open_text_file(path, channel, FileMode::reading);
        EXPECT_EQ(next_number(), effects) << "the record count";
        next_number();  // the pause
        next_number();  // free running
        for (int k = 1; k <= effects; ++k) {
            int weight = next_number();
            // A weight of 0 would leave the effect out of the shipped show and the soak.
            EXPECT_GT(weight, 0) << "record " << k;
            for (int i = 0; i < 6; ++i) next_number();
        }
        EXPECT_TRUE(at_end_of_file()) << "more records than effects";
        close_all_files();
    }
}

// Names and descriptions within their fields, start texts within the 40-column row, and a
// free-running text with its two words.
TEST_F(ShippedData, LanguageFilesNameEveryEffectWithinTheirFields) {
    for (const char* file : {"english.txt", "russian.txt"}) {
        SCOPED_TRACE(file);
        open_text_file(data_dir + "/" + file, channel, FileMode::reading);
        for (int i = 0; i < 3; ++i) next_text();  // the heading
        for (int k = 1; k <= effects; ++k) {
            std::string name = next_text();
            std::string description = next_text();
            EXPECT_FALSE(name.empty()) << "record " << k;
            EXPECT_LE(name.size(), effect_name_width) << name;
            EXPECT_FALSE(description.empty()) << "record " << k;
            EXPECT_LE(description.size(), effect_description_width) << description;
        }
        for (int i = 0; i < screen_text_count; ++i) {
            std::string text = next_text();
            EXPECT_FALSE(text.empty()) << "screen text " << i;
            if (i >= 12 && i <= 19) {
                EXPECT_LE(text.size(), 40u) << text;
            }
            if (i == 20) {
                EXPECT_GE(text.size(), 8u) << text;
            }
        }
        EXPECT_TRUE(at_end_of_file()) << "more texts than the effects and the screen take";
        close_all_files();
    }
}

}  // namespace
