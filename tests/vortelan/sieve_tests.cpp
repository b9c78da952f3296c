#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "support/host_args.h"
#include "vortelan/cells.h"
#include "vortelan/sieve.h"

namespace {

bool is_prime(int n) {
    if (n < 2) return false;
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

// Starts the virtual clock half way through the given tick, so the first reads still see it.
void start_virtual_clock_at(int tick) { start_clock(true, (tick + 0.5) / pit_tick_rate_hz, 1); }

void start_fresh() {
    reset_vortelan();
    start_virtual_clock_at(0);
}

// The program's flow up to the end of the sieve, on a fresh machine.
void fresh_sieve() {
    start_fresh();
    draw_and_sieve();
}

TEST(PauseTest, WaitsUntilTheTargetIsReachedOrHasWrappedPast) {
    struct Case {
        int start;  // tick byte when the pause begins
        int target;
        int ticks_waited;
    };
    for (Case c : std::vector<Case>{
             {10, 10, 0},     // reached
             {10, 13, 3},     // pending
             {13, 10, 0},     // passed by fewer than 200
             {250, 2, 8},     // pending across the wrap
             {5, 250, 0},     // more than 200 below: taken as wrapped past the target
             {210, 10, 56},   // exactly 200 past counts as pending, until the counter wraps to it
             {10, 210, 200},  // exactly 200 below is pending too
         }) {
        start_fresh();
        start_virtual_clock_at(c.start);
        sieve().pause_target = static_cast<int16_t>(c.target);
        pause_or_quit();
        EXPECT_EQ(ticks_since_start(), c.ticks_waited) << c.start << " -> " << c.target;
        EXPECT_EQ(sieve().pause_target, -1);
    }
}

TEST(PauseTest, ScheduleCountsOnFromTheTickByteAndWrapsAt256) {
    struct Case {
        int tick, ticks, target;
    };
    for (Case c : std::vector<Case>{{0, 3, 3}, {100, 0, 100}, {254, 3, 1}, {255, 1, 0}}) {
        start_fresh();
        start_virtual_clock_at(c.tick);
        schedule_pause(static_cast<int16_t>(c.ticks));
        EXPECT_EQ(sieve().pause_target, c.target) << c.tick << " + " << c.ticks;
    }
}

TEST(PauseTest, WithoutAPendingPauseNeitherClockNorKeyboardIsLookedAt) {
    start_fresh();
    push_key('x', 0);
    pause_or_quit();
    EXPECT_EQ(ticks_since_start(), 0);
    EXPECT_TRUE(key_waiting());
}

TEST(PauseTest, AKeyEndsTheProgramEvenWhenTheTargetIsAlreadyReached) {
    start_fresh();
    set_mode(ScreenMode::graphics_640x480);
    push_key('x', 0);
    schedule_pause(0);
    try {
        pause_or_quit();
        FAIL() << "the key did not end the program";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(machine.mode, ScreenMode::text_80x25);
    std::vector<std::string> lines = text_grid_lines();
    EXPECT_EQ(lines[0], "The sieve of Eratosthenes: the primes below 1000");
    EXPECT_EQ(lines[1],
              "By the tavik and vortelan developers, github.com/tavik-vortelan/tavik, 2026");
    EXPECT_EQ(lines[2], "");
}

// One pause at the end of each straight run, 3 ticks after the one before: 17 runs for 2, 11
// for 3, 7 for 5, 5 for 7, 3 for 11 and 2 for 17. Drawing takes no time on the virtual clock.
TEST(SieveTest, PausesOncePerStraightRun) {
    fresh_sieve();
    EXPECT_EQ(ticks_since_start(), (17 + 11 + 7 + 5 + 3 + 2) * 3);
}

TEST(SieveTest, ExactlyThePrimesKeepTheirBackground) {
    fresh_sieve();
    for (int16_t n = 0; n <= 999; ++n) {
        int x = cell_x(n), y = cell_y(n);
        ASSERT_EQ(read_pixel(x + 8, y + 2) == 8, is_prime(n)) << n;
        ASSERT_EQ(is_unmarked(n), is_prime(n)) << n;
        // Marking turns every inner 8 into 9; crosses and lines are 11 inside, digits stay 15.
        for (int dy = 1; dy <= 14; ++dy) {
            for (int dx = 1; dx <= 14; ++dx) {
                int colour = read_pixel(x + dx, y + dy);
                if (n < 2)
                    ASSERT_EQ(colour, 1) << n;
                else if (is_prime(n))
                    ASSERT_TRUE(colour == 8 || colour == 15) << n;
                else
                    ASSERT_TRUE(colour == 9 || colour == 11 || colour == 15) << n;
            }
        }
    }
    // Below the screen the test pixel reads -1, which counts as marked.
    EXPECT_FALSE(is_unmarked(1020));
    // The last number sieved stays on show right of the grid.
    EXPECT_EQ(text_grid_lines()[0].substr(69), " 31");
}

TEST(SieveTest, StraightRunsDrawTheirSegmentsAndCrossesOnlyUnmarkedCells) {
    fresh_sieve();
    struct Case {
        int n;
        int dx, dy;  // a pixel on the cell's diagonal or middle column
        int colour;
    };
    for (Case c : std::vector<Case>{
             {4, 8, 1, 11},   // column run of 2: x+8 down the cell
             {4, 1, 1, 9},    // no cross on a run cell
             {6, 14, 1, 11},  // 6 lies on a run of 3 (down-left) as well as of 2
             {10, 1, 1, 11},  // run of 5 (down-right)
             {26, 1, 1, 9},   // 2 * 13: already marked by 2, so 13 draws no cross
             {26, 14, 1, 9},
             {169, 1, 1, 11},  // 13 * 13: crossed by 13
             {169, 14, 1, 11},
             {0, 8, 2, 1},
         }) {
        EXPECT_EQ(read_pixel(cell_x(c.n) + c.dx, cell_y(c.n) + c.dy), c.colour)
            << c.n << " at " << c.dx << "," << c.dy;
    }
}

// A straight run stops at its first multiple of 1000 or more without drawing it, so the empty
// part of the last row, right of cell 999, stays black.
TEST(SieveTest, NothingIsDrawnPastTheLastCell) {
    fresh_sieve();
    for (int y = 464; y <= 479; ++y)
        for (int x = 224; x <= 543; ++x) ASSERT_EQ(read_pixel(x, y), 0) << x << "," << y;
}

struct Milestone {
    int frame;
    int block;
    int x, y;
    int done;  // -1: not checked
};

TEST(ProcessionTest, BlocksJoinSlideWaitAndRiseOnTheirFrames) {
    fresh_sieve();
    gather_primes();
    std::vector<int> primes;
    for (int n = 0; n <= 999; ++n)
        if (is_prime(n)) primes.push_back(n);
    ASSERT_EQ(primes.size(), 168u);
    for (int q = 0; q < 168; ++q) {
        ASSERT_EQ(sieve().prime_list[q].x, cell_x(static_cast<int16_t>(primes[q]))) << q;
        ASSERT_EQ(sieve().prime_list[q].y, cell_y(static_cast<int16_t>(primes[q]))) << q;
    }

    const std::vector<Milestone> milestones = {
        {1, 0, 32, 0, 0},         {2, 0, 31, 0, 0},         {32, 0, 1, 0, 0},
        {33, 0, 0, 0, 1},         {33, 1, 17, 0, 1},        {34, 1, 16, 0, 2},
        {163, 11, 175, 16, -1},   {164, 11, 176, 16, -1},   {365, 11, 176, 16, 10},
        {366, 11, 176, 15, 26},   {380, 11, 176, 1, -1},    {381, 11, 176, 0, -1},
        {1789, 166, 480, 65, -1}, {1790, 166, 480, 64, -1},
    };
    size_t next = 0;
    int joined = 0;
    for (int16_t t = 0; t <= 1800; ++t) {
        procession_frame(t);
        if (t <= 999 && is_prime(t)) ++joined;
        ASSERT_EQ(sieve().last_joined, joined - 1) << "frame " << t;
        for (; next < milestones.size() && milestones[next].frame == t; ++next) {
            const Milestone& m = milestones[next];
            EXPECT_EQ(sieve().prime_list[m.block].x, m.x) << "block " << m.block << " frame " << t;
            EXPECT_EQ(sieve().prime_list[m.block].y, m.y) << "block " << m.block << " frame " << t;
            if (m.done >= 0) {
                EXPECT_EQ(sieve().done, m.done) << "frame " << t;
            }
        }
    }
    EXPECT_EQ(next, milestones.size());
    EXPECT_EQ(sieve().done, 168);
}

TEST(ProcessionTest, PrimesEndPackedIntoTheFirstCellsOnABlackGrid) {
    fresh_sieve();
    gather_primes();
    // What each prime's cell looked like after the sieve.
    std::vector<std::vector<int>> gathered(168);
    for (int q = 0; q < 168; ++q)
        for (int dy = 0; dy <= 15; ++dy)
            for (int dx = 0; dx <= 15; ++dx)
                gathered[q].push_back(
                    read_pixel(sieve().prime_list[q].x + dx, sieve().prime_list[q].y + dy));
    for (int16_t t = 0; t <= 1800; ++t) procession_frame(t);

    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x <= 543; ++x) {
            int n = y / 16 * 34 + x / 16;
            int expected = n < 168 ? gathered[n][(y % 16) * 16 + x % 16] : 0;
            ASSERT_EQ(read_pixel(x, y), expected) << x << "," << y;
        }
    }
}

// The whole program on a fresh machine with these host options, up to its end: the ticks it ran.
int64_t run_whole_sieve(std::vector<std::string> args) {
    start_fresh();
    EXPECT_EQ(set_host_args(std::move(args)), "");
    try {
        run_sieve();
    } catch (const ProgramEnd&) {
    }
    return ticks_since_start();
}

// As a screen saver the final picture holds for 182 ticks, then the show starts again from the
// grid: its pictures are the first show's, tick for tick.
TEST(ScreenSaverTest, TheFinalPictureHoldsThenTheShowStartsAgain) {
    int64_t show_ticks = run_whole_sieve({"--run-ticks=100000"});
    auto final_picture = machine.pixels;
    ASSERT_LT(show_ticks, 100000) << "without a key the run should end at the final wait";
    ASSERT_FALSE(is_unmarked(997));  // the procession left the grid black

    run_whole_sieve({"-root", "--run-ticks=" + std::to_string(show_ticks + 181)});
    EXPECT_TRUE(machine.pixels == final_picture) << "the final picture did not hold";

    int64_t second_show = show_ticks + 182;
    for (int64_t tick : {int64_t{8}, int64_t{300}, show_ticks / 2, show_ticks - 60}) {
        SCOPED_TRACE(tick);
        run_whole_sieve({"--run-ticks=" + std::to_string(tick)});
        auto first = machine.pixels;
        run_whole_sieve({"-root", "--run-ticks=" + std::to_string(second_show + tick)});
        EXPECT_TRUE(machine.pixels == first);
        EXPECT_FALSE(machine.pixels == final_picture);
    }
    run_whole_sieve({"-root", "--run-ticks=" + std::to_string(second_show + show_ticks + 100)});
    EXPECT_TRUE(machine.pixels == final_picture);
}

}  // namespace
