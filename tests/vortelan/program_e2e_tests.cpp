#include <gtest/gtest.h>

#include <string>

#include "support/png_reader.h"
#include "support/run_binary.h"

namespace {

const std::string title = "The sieve of Eratosthenes: the primes below 1000";
const std::string credit =
    "By the tavik and vortelan developers, github.com/tavik-vortelan/tavik, 2026";

TEST(VortelanProgramTest, AKeyAtAPauseEndsWithTheTwoLines) {
    TempDir dir;
    RunResult run = run_binary(VORTELAN_BINARY, {"--display=none", "--clock=virtual", "--keys=5:x",
                                                 "--text-dump=" + (dir / "text").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string screen = title + "\n" + credit + "\n";
    EXPECT_EQ(run.out, screen);
    // The text dump holds every row of the 80x25 screen.
    EXPECT_EQ(read_whole_file(dir / "text"), screen + std::string(23, '\n'));
}

// With no key to come the final wait ends the run; the screen then holds the 168 primes packed
// into cells 0 to 167 and nothing else on the grid.
TEST(VortelanProgramTest, WithoutAKeyTheRunEndsOnThePackedPrimes) {
    TempDir dir;
    RunResult run = run_binary(VORTELAN_BINARY, {"--display=none", "--clock=virtual",
                                                 "--snapshot=" + (dir / "end.png").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    PngImage image;
    ASSERT_TRUE(read_png(dir / "end.png", image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    for (int n = 0; n < 34 * 30; ++n) {
        int x = n % 34 * 16, y = n / 34 * 16;
        if (n < 168) {
            EXPECT_EQ(image.index_at(x, y), 0) << n;
            EXPECT_EQ(image.index_at(x + 8, y + 2), 8) << n;
            continue;
        }
        int lit = 0;
        for (int dy = 0; dy <= 15; ++dy)
            for (int dx = 0; dx <= 15; ++dx) lit += image.index_at(x + dx, y + dy) != 0;
        EXPECT_EQ(lit, 0) << n;
    }
}

}  // namespace
