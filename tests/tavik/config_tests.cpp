/*
 * Checks how tavik.cfg is written and read back, and how the effect table it fills then drives the
 * weighted list and the iteration counts. Control passes through the shared state of player(): a
 * test sets or loads its fields, calls one or two functions and compares fields or file bytes. The
 * file stores the highest iteration value, while the table stores the span above iter_min, so
 * saving adds and loading subtracts. Records are numbered from 1, and player state must be reset
 * between tests because it outlives each fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/file_channels.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "support/temp_dir.h"
#include "tavik/config/effect_table.h"
#include "tavik/state/player_state.h"

namespace {

// Each case runs in a fresh folder, since tavik.cfg is read from the current directory.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { reset_tavik(); }
    // Runs before the fixture's members are destroyed, so files are closed while their folder
    // still exists.
    void TearDown() override { close_all_files(); }
    // Binary mode keeps CR LF and bare LF exactly as given. The temporary stream closes at the end
    // of the statement, so the bytes are in the file before a load opens it.
    void write_config(const std::string& bytes) {
        std::ofstream(folder_ / "tavik.cfg", std::ios::binary) << bytes;
    }
    std::string written_config() { return read_whole_file(folder_ / "tavik.cfg"); }

    TempDir folder_;
    // Must stay declared after folder_: it is built from that path, and reverse destruction ends
    // it before the folder object.
    InFolder in_folder_{folder_.path()};
};

// Takes seven values in the order of a file line, except that the fifth is the span and not the
// highest value. A shorter vector would be read past its end.
void set_record(int k, std::vector<int16_t> v) {
    EffectRecord& r = player().effect_table[k];
    r.weight = v[0];
    r.clear_before = v[1];
    r.clear_after = v[2];
    r.iter_min = v[3];
    r.iter_span = v[4];
    r.iter_scale = v[5];
    r.iter_cap = v[6];
}

std::vector<int16_t> record_values(int k) {
    const EffectRecord& r = player().effect_table[k];
    return {r.weight,    r.clear_before, r.clear_after, r.iter_min,
            r.iter_span, r.iter_scale,   r.iter_cap};
}

TEST_F(ConfigTest, SaveWritesCrLfLinesOfPlainDecimals) {
    player().effect_count = 3;
    player().pause_ticks = 3;
    player().free_running = 0;
    // The fifth number of each line is iter_min plus iter_span: -1 + 0 is written as -1, 3 + 5 as
    // 8 and 0 + 32767 as 32767.
    set_record(1, {5, 4, 4, -1, 0, 1, -1});
    set_record(2, {7, 2, 10, 3, 5, 2, 12});
    set_record(3, {0, 20, 0, 0, 32767, -32768, 32767});
    save_configuration();
    EXPECT_EQ(written_config(),
              "3,3,0\r\n5,4,4,-1,-1,1,-1\r\n7,2,10,3,8,2,12\r\n0,20,0,0,32767,-32768,32767\r\n");
}

TEST_F(ConfigTest, SavedFileReadsBackIntoTheSameNumbers) {
    player().effect_count = 10;
    player().pause_ticks = 60;
    player().free_running = 1;
    for (int k = 1; k <= 10; ++k)
        set_record(k, {int16_t(k), int16_t(20 - k), int16_t(k), int16_t(k - 2), int16_t(k * 3),
                       int16_t(k * 100), int16_t(4 * k)});
    save_configuration();
    std::string bytes = written_config();
    // One header line and ten record lines.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 11);
    auto saved = player().effect_table;
    // Wipes the values set above, so that what is compared after the load has to come from the
    // file.
    reset_player();
    load_configuration();
    EXPECT_EQ(player().effect_count, 10);
    EXPECT_EQ(player().pause_ticks, 60);
    EXPECT_EQ(player().free_running, 1);
    for (int k = 1; k <= 10; ++k) {
        // record_values reads only the player's own table, so the saved copy is swapped in for one
        // call and out again before the loaded record is read.
        std::swap(player().effect_table, saved);
        auto expected = record_values(k);
        std::swap(player().effect_table, saved);
        EXPECT_EQ(record_values(k), expected) << "record " << k;
    }
}

// Commas, spaces, CR LF and bare LF all separate items, and the last item needs no line end. In
// the last case 7.5 rounds to 8 and 2.5 to 2, giving a span of 6; subtracting before rounding
// would give 5.
TEST_F(ConfigTest, ReadsAnyLayoutOfTheSameItemsAndRoundsTiesToEven) {
    struct Case {
        const char* bytes;
        std::vector<int16_t> header;  // N, pause, free running
        std::vector<int16_t> record;  // record 1, with the span stored
    };
    const Case cases[] = {
        {"1,3,0\r\n5,4,4,3,8,2,12\r\n", {1, 3, 0}, {5, 4, 4, 3, 5, 2, 12}},
        {"1 3 0 5 4 4 3 8 2 12", {1, 3, 0}, {5, 4, 4, 3, 5, 2, 12}},
        {"1\n3\n0\n5\n4\n4\n3\n8\n2\n12\n", {1, 3, 0}, {5, 4, 4, 3, 5, 2, 12}},
        {"  1 ,  3,0\n\n5,4 ,4,3, 8,2,12", {1, 3, 0}, {5, 4, 4, 3, 5, 2, 12}},
        // 2.5 -> 2, 3.5 -> 4, -0.4 -> 0; the span is taken after iter_min is rounded.
        {"1,2.5,-0.4\r\n3.5,0,0,2.5,7.5,1,9\r\n", {1, 2, 0}, {4, 0, 0, 2, 6, 1, 9}},
    };
    for (const Case& c : cases) {
        write_config(c.bytes);
        load_configuration();
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ((std::vector<int16_t>{player().effect_count, player().pause_ticks,
                                        player().free_running}),
                  c.header)
            << c.bytes;
        EXPECT_EQ(record_values(1), c.record) << c.bytes;
    }
}

TEST_F(ConfigTest, MissingOrShortFileStopsWithThePlatformError) {
    EXPECT_THROW(load_configuration(), ProgramEnd);
    EXPECT_NE(last_error_report().find("File not found"), std::string_view::npos);
    close_all_files();
    // The header promises two records, but the second ends after three of its seven items.
    write_config("2,0,0\r\n1,1,1,1,1,1,1\r\n1,1,1\r\n");
    EXPECT_THROW(load_configuration(), ProgramEnd);
    EXPECT_NE(last_error_report().find("Input past end of file"), std::string_view::npos);
}

// Items count from 1 through the whole file, three in the header and seven in each record, so the
// weight of record 2 is item 3 + 7 + 1 = 11. That case fails because 1000 + 2 exceeds 1001. Limits
// apply to rounded numbers: 20.6 becomes 21, and -1.6 with 32766.4 becomes 32766 + 2 = 32768, one
// too many.
TEST_F(ConfigTest, RefusesFilesThatDoNotFitTheTableNamingTheItem) {
    struct Case {
        const char* bytes;
        const char* report;
    };
    const Case cases[] = {
        {"-1,0,0\r\n", "tavik.cfg, item 1: effect count -1 outside 0..20"},
        {"21,0,0\r\n", "tavik.cfg, item 1: effect count 21 outside 0..20"},
        {"2,0,0\r\n1000,0,0,-1,-1,1,-1\r\n2,0,0,-1,-1,1,-1\r\n",
         "tavik.cfg, item 11: weight sum above 1001"},
        {"1,32768,0\r\n", "tavik.cfg, item 2: value 32768 outside -32768..32767"},
        {"1,0,-32769\r\n", "tavik.cfg, item 3: value -32769 outside -32768..32767"},
        {"1,0,0\r\n1,0,0,-2,32767,1,1\r\n",
         "tavik.cfg, item 8: value 32767 minus the lowest count -2 outside -32768..32767"},
        {"1,0,0\r\n1,0,x,1,1,1,1\r\n", "tavik.cfg, item 6: not a number"},
        // The reports show each value as the file has it, not the number the loader made of it.
        {"1,0,0\r\n1e30,0,0,1,1,1,1\r\n", "tavik.cfg, item 4: value 1e30 outside -32768..32767"},
        {"1,32767.5,0\r\n", "tavik.cfg, item 2: value 32767.5 outside -32768..32767"},
        {"20.6,0,0\r\n", "tavik.cfg, item 1: effect count 20.6 outside 0..20"},
        {"1,0,0\r\n1,0,0,-1.6,32766.4,1,1\r\n",
         "tavik.cfg, item 8: value 32766.4 minus the lowest count -1.6 outside -32768..32767"},
    };
    for (const Case& c : cases) {
        // Closes whatever the previous refused load left open before the file is rewritten.
        close_all_files();
        write_config(c.bytes);
        EXPECT_THROW(load_configuration(), ProgramEnd) << c.bytes;
        EXPECT_NE(last_error_report().find(c.report), std::string_view::npos)
            << c.bytes << " gave " << last_error_report();
        // A refused load must leave the file's bytes as they were.
        EXPECT_EQ(written_config(), c.bytes);
    }
}

TEST_F(ConfigTest, FailedSaveStopsTheProgram) {
    std::filesystem::path gone = folder_ / "gone";
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    // POSIX systems let a process remove its current directory; no file can be created there
    // afterwards, which forces the save to fail.
    std::filesystem::remove(gone);
    try {
        save_configuration();
        ADD_FAILURE() << "the save did not fail";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
    }
}

// The weights add up to 982 + 19 = 1001, the highest sum the loader accepts. The list counts from
// 0, so its last entry, at index 1000, belongs to record 20.
TEST_F(ConfigTest, AcceptsTheLargestTableAndWeightSum) {
    std::string bytes = "20,0,0\r\n";
    for (int k = 1; k <= 20; ++k)
        bytes += k == 1 ? "982,0,0,-1,-1,1,-1\r\n" : "1,0,0,-1,-1,1,-1\r\n";
    write_config(bytes);
    load_configuration();
    build_weighted_list();
    EXPECT_EQ(player().weighted_count, 1001);
    EXPECT_EQ(player().weighted_list[1000], 20);
}

TEST_F(ConfigTest, WeightedListRepeatsEachRecordByItsWeight) {
    player().effect_count = 4;
    player().effect_table[1].weight = 1;
    player().effect_table[2].weight = 0;
    player().effect_table[3].weight = 3;
    player().effect_table[4].weight = -5;
    // Filling with a number that is no record here makes an entry the build failed to write show
    // up in the comparison.
    player().weighted_list.fill(9);
    build_weighted_list();
    // Zero and negative weights add no entries, leaving 1 + 3 = 4. This has to hold before four
    // entries are compared.
    ASSERT_EQ(player().weighted_count, 4);
    EXPECT_EQ(
        (std::vector<int16_t>(player().weighted_list.begin(), player().weighted_list.begin() + 4)),
        (std::vector<int16_t>{1, 3, 3, 3}));
}

TEST_F(ConfigTest, WeightedListStopsWhenFull) {
    // The settings screen may raise weights past the sum the loader allowed.
    player().effect_count = 2;
    // The weights ask for 1049 entries, but the list ends at 1001: record 1 takes indexes 0 to 999
    // and record 2 gets only index 1000.
    player().effect_table[1].weight = 1000;
    player().effect_table[2].weight = 49;
    build_weighted_list();
    EXPECT_EQ(player().weighted_count, 1001);
    EXPECT_EQ(player().weighted_list[1000], 2);
}

// The count is iter_min plus a draw below the span, times the scale. A span of 1 leaves only 2 *
// 10 = 20; a span of 3 gives 20, 30 or 40, never 50. The final field, 9, does not limit these
// results.
TEST_F(ConfigTest, IterationCountStaysBelowTheHighestValue) {
    player().effect_count = 2;
    set_record(1, {0, 0, 0, 2, 1, 10, 9});
    set_record(2, {0, 0, 0, 2, 3, 10, 9});
    std::multiset<int> second;
    for (int n = 0; n < 3000; ++n) {
        EXPECT_EQ(iteration_count(1), 20);
        second.insert(iteration_count(2));
    }
    EXPECT_EQ(second.size(), 3000u);
    // Each value is expected 1000 times in 3000 draws, with a standard deviation of about 26, so a
    // margin of 150 leaves little room for chance failures.
    for (int value : {20, 30, 40}) {
        EXPECT_GT(second.count(value), 850u) << value;
        EXPECT_LT(second.count(value), 1150u) << value;
    }
    EXPECT_EQ(second.count(20) + second.count(30) + second.count(40), 3000u);
}

}  // namespace
