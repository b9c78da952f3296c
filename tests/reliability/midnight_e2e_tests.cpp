// Both programs run on through midnight, when the tick counter falls from 1573039 to 0: vortelan
// pauses at most once for longer, and tavik still opens its settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/run_binary.h"

namespace {

constexpr double ten_to_midnight = 86390.0;  // 23:59:50.00

// Ticks since start at which the counter falls back to 0.
int64_t midnight_tick() {
    return ticks_per_day - static_cast<int64_t>(std::floor(ten_to_midnight * pit_tick_rate_hz));
}

const std::string english = std::string(PROJECT_DATA_DIR) + "/english.txt";

// vortelan's whole run is the same picture whenever it starts: the fewest ticks that reach its
// last picture, found by halving, tell how long the run takes.
int64_t vortelan_run_ticks(const std::string& start) {
    TempDir folder;
    auto picture = [&](const std::string& limit) {
        std::vector<std::string> args = {"--display=none", "--clock=virtual", "--time=" + start,
                                         "--snapshot=end.png"};
        if (!limit.empty()) args.push_back("--run-ticks=" + limit);
        RunResult result = run_binary(VORTELAN_BINARY, args, folder.path());
        EXPECT_EQ(result.status, 0) << result.err;
        return read_whole_file(folder / "end.png");
    };
    const std::string last = picture("");
    int64_t low = 0, high = 1 << 14;
    EXPECT_EQ(picture(std::to_string(high)), last)
        << "the run takes more than " << high << " ticks";
    while (high - low > 1) {
        int64_t middle = (low + high) / 2;
        (picture(std::to_string(middle)) == last ? high : low) = middle;
    }
    return high;
}

// The counter's low byte falls from 175 to 0, skipping 176..255. A pause ends when the byte
// reaches its target or has passed it by fewer than 200, or lies more than 200 below it; a target
// of 176..178 pending at the fall is neither, so that pause lasts until the byte comes round to
// it, up to 178 ticks (about 10 seconds) instead of 3. Nothing longer, and nothing skipped.
TEST(MidnightRun, VortelanRunsThroughMidnightWithOnePauseAtMostAsLongAsTheFallAllows) {
    int64_t noon = vortelan_run_ticks("12:00:00.00");
    int64_t midnight = vortelan_run_ticks("23:59:50.00");
    ASSERT_GT(noon, midnight_tick()) << "the run ends before midnight would come";
    EXPECT_GE(midnight, noon - 3);
    EXPECT_LE(midnight, noon + ticks_per_day % 256 + 3);
}

TEST(MidnightRun, TavikOpensItsSettingsAfterMidnight) {
    TempDir folder;
    std::filesystem::copy_file(std::string(PROJECT_DATA_DIR) + "/tavik.cfg", folder / "tavik.cfg");
    RunResult result =
        run_binary(TAVIK_BINARY,
                   {"--display=none", "--clock=virtual", "--time=23:59:50.00", "--keys=600:M",
                    "--run-ticks=620", "--text-dump=end.txt", english},
                   folder.path());
    ASSERT_EQ(result.status, 0) << result.err;
    std::string dump = read_whole_file(folder / "end.txt");
    EXPECT_EQ(dump.substr(0, 6), "Effect") << dump;
}

}  // namespace
