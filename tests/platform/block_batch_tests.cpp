// The block batch against copy_block and paste_block, whose rules it must keep exactly.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/block_batch.h"
#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/screen.h"

namespace {

// What the two runs are compared on. The flags in rows_changed go by row number from 0, one for
// each row of the current mode's screen.
struct Outcome {
    std::vector<uint8_t> pixels;
    std::vector<int16_t> block;
    uint64_t writes, calls;
    std::vector<bool> rows_changed;
};

// A picture where every pixel differs from its neighbours, then a look, so that only what the
// moves draw counts as changed.
void start(ScreenMode mode, ChangeCursor& seen) {
    // Both runs share the global machine, so each starts from a reset, the same mode and the same
    // picture. The look comes last, because the mode switch and the plots mark rows themselves.
    reset_machine();
    set_mode(mode);
    for (int y = 0; y < machine.height; ++y)
        for (int x = 0; x < machine.width; ++x) plot(x, y, x * 7 + y * 13 + 1);
    end_look(seen);
}

// The pixels are copied out because the next run resets and repaints the shared machine. The
// cursor has not looked again since start, so row_changed still reports what the moves marked.
Outcome outcome(const ChangeCursor& seen, std::vector<int16_t> block) {
    std::vector<bool> rows;
    for (int y = 0; y < machine.height; ++y) rows.push_back(row_changed(seen, y));
    return {{machine.pixels.begin(), machine.pixels.end()},
            std::move(block),
            machine.screen_writes,
            machine.draw_calls,
            rows};
}

// Rows long and short, columns narrow and at the edge, blocks flush with the far corner, corners
// in either order, every action; a screen of either width.
template <class Copy, class Paste>
void moves(std::vector<int16_t>& block, Copy copy, Paste paste) {
    // One buffer serves all the moves, so each paste draws the block copied last. The order
    // matters too: later copies read pixels that earlier pastes drew. The copy of rows 50 to 52
    // includes column 0, which the exclusive-or paste has already changed from row 9 down, so a
    // batch that delayed its pastes would give another block.
    const int right = machine.width - 1, bottom = machine.height - 1;
    copy(right, 0, 0, 0, block);
    paste(0, bottom, block, PasteAction::copy);
    copy(5, 40, 5, 1, block);
    paste(6, 0, block, PasteAction::copy);
    copy(right, 10, right, bottom, block);
    paste(0, 9, block, PasteAction::bitwise_xor);
    // A block of 40 by 10. On the 320x200 screen it is pasted at 280, 190 and so ends exactly at
    // 319, 199.
    copy(10, 20, 49, 29, block);
    paste(right - 39, bottom - 9, block, PasteAction::bitwise_or);
    copy(0, 50, 99, 52, block);
    paste(3, 60, block, PasteAction::bitwise_and);
    paste(1, 2, block, PasteAction::inverted_copy);
}

Outcome through_calls(ScreenMode mode) {
    ChangeCursor seen;
    start(mode, seen);
    // Sized for a whole screen in the mode that start has just set, so each block in moves fits.
    std::vector<int16_t> block(block_words(machine.width, machine.height));
    auto copy = [](int x1, int y1, int x2, int y2, std::span<int16_t> to) {
        copy_block(x1, y1, x2, y2, to);
    };
    auto paste = [](int x, int y, std::span<const int16_t> from, PasteAction action) {
        paste_block(x, y, from, action);
    };
    moves(block, copy, paste);
    return outcome(seen, block);
}

Outcome through_batch(ScreenMode mode) {
    ChangeCursor seen;
    start(mode, seen);
    std::vector<int16_t> block(block_words(machine.width, machine.height));
    {
        // The inner scope ends the batch before outcome reads the counts and marks, so whatever
        // its destructor does is part of the comparison.
        BlockBatch batch;
        auto copy = [&](int x1, int y1, int x2, int y2, std::span<int16_t> to) {
            batch.copy(x1, y1, x2, y2, to);
        };
        auto paste = [&](int x, int y, std::span<const int16_t> from, PasteAction action) {
            batch.paste(x, y, from, action);
        };
        moves(block, copy, paste);
    }
    return outcome(seen, block);
}

TEST(BlockBatch, MovesCountsAndMarksAsThePublicCalls) {
    for (ScreenMode mode : {ScreenMode::graphics_320x200, ScreenMode::graphics_640x480}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Outcome batch = through_batch(mode), calls = through_calls(mode);
        EXPECT_EQ(batch.pixels, calls.pixels);
        EXPECT_EQ(batch.block, calls.block);
        EXPECT_EQ(batch.writes, calls.writes);
        EXPECT_EQ(batch.calls, calls.calls);
        EXPECT_EQ(batch.rows_changed, calls.rows_changed);
    }
}

// What a call reports as it stops the program; empty when it did not.
std::string stop_report(const std::function<void()>& call) {
    // The report is read after the stack has unwound, so a batch built inside the call is already
    // destroyed by then. Exceptions other than ProgramEnd pass through and fail the test.
    try {
        call();
    } catch (const ProgramEnd&) {
        return std::string(last_error_report());
    }
    return "";
}

TEST(BlockBatch, StopsTheProgramAsThePublicCalls) {
    reset_machine();
    set_mode(ScreenMode::graphics_320x200);
    // 16 by 16 pixels at a byte each take 128 words, and the header two more: 130. The
    // small-buffer case asks for columns 0 to 16, which is 17 wide and needs 138.
    std::vector<int16_t> block(block_words(16, 16));
    copy_block(0, 0, 15, 15, block);
    std::vector<int16_t> empty{0, 16};
    const std::span<const int16_t> none;
    struct Case {
        const char* what;
        std::function<void(BlockBatch&)> batch;
        std::function<void()> call;
    };
    // The positions miss by one pixel: a copy that reaches column 320 where 319 is the last, and
    // 16 rows pasted from 185, which would end at row 200 where 199 is the last.
    const Case cases[] = {
        {"copy past the right edge", [&](BlockBatch& b) { b.copy(305, 0, 320, 15, block); },
         [&] { copy_block(305, 0, 320, 15, block); }},
        {"copy into a small buffer", [&](BlockBatch& b) { b.copy(0, 0, 16, 15, block); },
         [&] { copy_block(0, 0, 16, 15, block); }},
        {"paste past the bottom", [&](BlockBatch& b) { b.paste(0, 185, block, PasteAction::copy); },
         [&] { paste_block(0, 185, block, PasteAction::copy); }},
        {"paste left of the screen",
         [&](BlockBatch& b) { b.paste(-1, 0, block, PasteAction::copy); },
         [&] { paste_block(-1, 0, block, PasteAction::copy); }},
        {"paste of an empty block", [&](BlockBatch& b) { b.paste(0, 0, empty, PasteAction::copy); },
         [&] { paste_block(0, 0, empty, PasteAction::copy); }},
        {"paste of no header", [&](BlockBatch& b) { b.paste(0, 0, none, PasteAction::copy); },
         [&] { paste_block(0, 0, none, PasteAction::copy); }},
        {"unknown action",
         [&](BlockBatch& b) { b.paste(0, 0, block, static_cast<PasteAction>(5)); },
         [&] { paste_block(0, 0, block, static_cast<PasteAction>(5)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The plain call sets the expected report. It must not be empty, or two calls that both
        // went through would compare as equal.
        const std::string expected = stop_report(c.call);
        EXPECT_NE(expected, "");
        EXPECT_EQ(stop_report([&] {
                      BlockBatch batch;
                      c.batch(batch);
                  }),
                  expected);
    }
    set_mode(ScreenMode::text_80x25);
    EXPECT_EQ(stop_report([&] { BlockBatch().copy(0, 0, 1, 1, block); }),
              stop_report([&] { copy_block(0, 0, 1, 1, block); }));
}

}  // namespace
