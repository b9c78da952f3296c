/*
 * Checks the record of what drawing changed, which lets a consumer redraw just the rows and
 * colours that need it. A ChangeCursor holds how far one consumer has looked: end_look moves it up
 * to the present, and the queries then answer for what came later. Rows are marked in bands of 8,
 * so a single pixel marks its whole band. A table runs each drawing call after a fresh look and
 * compares the marks with the rows it should touch; two further tests cover a mode switch and
 * several cursors side by side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/pixels.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace {

// The rows the record holds as changed for a cursor, each as [first, end) of a run of rows.
std::vector<ChangedRows> marked_runs(const ChangeCursor& seen) {
    // Goes up to max_height rather than the height of the current mode, so marks below the visible
    // screen are found too. Neighbouring marked rows are joined into one run.
    std::vector<ChangedRows> runs;
    for (int y = 0; y < max_height; ++y) {
        if (!row_changed(seen, y)) continue;
        if (!runs.empty() && runs.back().end == y)
            ++runs.back().end;
        else
            runs.push_back({y, y + 1});
    }
    return runs;
}

std::vector<int> marked_colours(const ChangeCursor& seen) {
    std::vector<int> colours;
    for (int index = 0; index < 256; ++index)
        if (colour_changed(seen, index)) colours.push_back(index);
    return colours;
}

// The rows a run of rows marks: the whole bands of 8 it touches.
ChangedRows in_bands(ChangedRows rows) {
    // Rounds the first row down and the end up: rows 10 to 12, given as [10, 13), become [8, 16).
    // The end is held to max_height, as rounding up could pass it.
    return {rows.first / change_band_rows * change_band_rows,
            std::min(max_height,
                     (rows.end + change_band_rows - 1) / change_band_rows * change_band_rows)};
}

// Runs listed apart must fall in bands that do not touch, because marked_runs would join them and
// the count would differ. Rows 20 and 40 work: they give [16, 24) and [40, 48).
struct DrawingCase {
    std::string name;
    ScreenMode mode;
    std::function<void()> draw;
    std::vector<ChangedRows> rows;  // the runs of rows it changes, each marked as its bands
    std::vector<int> colours = {};
};

// Copying reads the screen without marking it, so the three pasted rows, 50 to 52, are the whole
// change.
void paste_copied_block() {
    std::vector<int16_t> block(static_cast<size_t>(block_words(4, 3)));
    copy_block(0, 0, 3, 2, block);
    paste_block(10, 50, block, PasteAction::copy);
}

// The rows come in falling order, 9 and then 3, so the expected run [3, 10) needs both the lowest
// and the highest row. The batch ends with the function, before the test reads the marks.
void plot_batch() {
    PixelBatch pixels("plot");
    pixels.plot(4, 9, 3);
    pixels.plot(-1, 150, 3);  // off the screen: not part of the rows
    pixels.plot(8, 3, 3);
}

const std::vector<DrawingCase>& drawing_cases() {
    constexpr ScreenMode low = ScreenMode::graphics_320x200;
    constexpr ScreenMode high = ScreenMode::graphics_640x480;
    constexpr ScreenMode text = ScreenMode::text_80x25;
    // Some rows follow from where drawing starts or what is visible. The strokes begin at row 100,
    // so five down ends at 105. The box from -5 to 400 has both sides off the screen, which leaves
    // its top and bottom edges, rows 20 and 40.
    static const std::vector<DrawingCase> cases = {
        {"plot", low, [] { plot(5, 7, 3); }, {{7, 8}}},
        {"plot off the screen", low, [] { plot(400, 7, 3); }, {}},
        {"a batch of plots", low, plot_batch, {{3, 10}}},
        {"read_pixel", low, [] { read_pixel(5, 7); }, {}},
        {"fill_box", low, [] { fill_box(0, 10, 319, 12, 3); }, {{10, 13}}},
        {"fill_box clipped", high, [] { fill_box(10, 470, 20, 900, 3); }, {{470, 480}}},
        {"fill_box off the screen", low, [] { fill_box(-50, -50, -10, -10, 3); }, {}},
        {"draw_line", low, [] { draw_line(0, 199, 319, 0, 3); }, {{0, 200}}},
        {"draw_line of one pixel", low, [] { draw_line(5, 3, 5, 3, 3); }, {{3, 4}}},
        // Only the part from x = 0 on is on the screen: y 30 to 40.
        {"draw_line entering from the left",
         low,
         [] { draw_line(-10, 20, 10, 40, 3); },
         {{30, 41}}},
        {"draw_line leaving at the bottom",
         low,
         [] { draw_line(0, 190, 5, 250, 3); },
         {{190, 200}}},
        {"draw_line off the screen", low, [] { draw_line(-100, 50, -10, 60, 3); }, {}},
        {"draw_box", low, [] { draw_box(10, 20, 30, 40, 3); }, {{20, 41}}},
        {"draw_box with its sides off the screen",
         low,
         [] { draw_box(-5, 20, 400, 40, 3); },
         {{20, 21}, {40, 41}}},
        {"draw_box styled", low, [] { draw_box(10, 20, 30, 40, 3, 0x5555); }, {{20, 41}}},
        {"draw_strokes", low, [] { draw_strokes("R10 D5"); }, {{100, 106}}},
        {"draw_strokes moving only", low, [] { draw_strokes("BR10 BD5"); }, {}},
        {"copy_block",
         low,
         [] {
             std::vector<int16_t> block(static_cast<size_t>(block_words(4, 3)));
             copy_block(0, 0, 3, 2, block);
         },
         {}},
        {"paste_block", low, paste_copied_block, {{50, 53}}},
        {"print_text in graphics", low, [] { print_text("A", false); }, {{0, 8}}},
        {"print_text on the second row",
         high,
         [] {
             // Text rows count from 1 and are 16 pixel rows high in this mode, so the second
             // covers 16 to 31. In the 320x200 mode a text row is 8 high.
             move_cursor(2, 1);
             print_text("A", false);
         },
         {{16, 32}}},
        {"print_text in the text mode",
         text,
         [] {
             move_cursor(3, 1);
             print_text("AB", false);
         },
         {{32, 48}}},
        {"a scroll",
         text,
         [] {
             // Row 25 is the last, so ending the line there scrolls the screen, which moves every
             // row and marks them all.
             move_cursor(25, 1);
             print_text("A", true);
         },
         {{0, max_height}}},
        {"clear_screen", low, clear_screen, {{0, max_height}}},
        {"set_palette to another colour", low, [] { set_palette(3, 0x010203); }, {}, {3}},
        {"set_palette to the same colour", low, [] { set_palette(3, 0x2A2A00); }, {}},
        {"set_palette unchanged", low, [] { set_palette(3, -1); }, {}},
        {"set_text_colour", low, [] { set_text_colour(4); }, {}},
    };
    return cases;
}

TEST(ChangeRecord, EachDrawingCallMarksTheRowsAndColoursItChanged) {
    for (const DrawingCase& c : drawing_cases()) {
        SCOPED_TRACE(c.name);
        reset_machine();
        set_mode(c.mode);
        // Gives colour 3 a known value before the look, so that setting 0x2A2A00 again in the
        // table changes nothing while 0x010203 does.
        if (c.mode == ScreenMode::graphics_320x200) set_palette(3, 0x2A2A00);
        ChangeCursor seen;
        // Must follow the reset, the mode switch and the palette, or their marks would be counted
        // as the drawing call's.
        end_look(seen);
        c.draw();
        std::vector<ChangedRows> runs = marked_runs(seen);
        // Stops here on a mismatch, as the loop below indexes both lists by the same number.
        ASSERT_EQ(runs.size(), c.rows.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first, in_bands(c.rows[i]).first);
            EXPECT_EQ(runs[i].end, in_bands(c.rows[i]).end);
        }
        EXPECT_EQ(marked_colours(seen), c.colours);
        EXPECT_EQ(palette_changed(seen), !c.colours.empty());
        EXPECT_EQ(anything_changed(seen), !c.rows.empty() || !c.colours.empty());
        EXPECT_FALSE(mode_changed(seen));
    }
}

TEST(ChangeRecord, AModeSwitchMarksEveryRowColourAndTheMode) {
    reset_machine();
    ChangeCursor seen;
    // The look is taken before the switch, so the marks found below come from set_mode.
    end_look(seen);
    set_mode(ScreenMode::graphics_320x200);
    EXPECT_TRUE(mode_changed(seen));
    EXPECT_EQ(marked_colours(seen).size(), 256u);
    ChangedRows rows = changed_rows(seen, 200);
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.end, 200);
}

TEST(ChangeRecord, EachConsumerSeesWhatChangedSinceItsOwnLastLook) {
    reset_machine();
    set_mode(ScreenMode::graphics_320x200);
    ChangeCursor first, second;
    end_look(first);
    end_look(second);
    // Row 10 is drawn before the first cursor's second look and row 20 before the second cursor's,
    // so each has a different set of rows still to see.
    plot(1, 10, 3);
    end_look(first);
    plot(1, 20, 3);
    end_look(second);
    EXPECT_FALSE(anything_changed(second));
    plot(1, 40, 3);
    // first: rows 20 and 40, in the bands of 16 to 23 and of 40 to 47; second: row 40.
    ChangedRows seen_by_first = changed_rows(first, 200);
    ChangedRows seen_by_second = changed_rows(second, 200);
    // changed_rows gives one span from the first changed row to the last, here 16 to 47, with
    // unchanged bands inside it. That is why row 30 lies in the span although row_changed denies
    // it.
    EXPECT_EQ(seen_by_first.first, 16);
    EXPECT_EQ(seen_by_first.end, 48);
    EXPECT_FALSE(row_changed(first, 10));
    EXPECT_FALSE(row_changed(first, 30));
    EXPECT_EQ(seen_by_second.first, 40);
    EXPECT_EQ(seen_by_second.end, 48);
    end_look(first);
    EXPECT_FALSE(anything_changed(first));
    EXPECT_TRUE(changed_rows(first, 200).empty());
    EXPECT_TRUE(row_changed(second, 40));  // another's look leaves this one's changes
    ChangeCursor fresh;                    // a new consumer has seen nothing yet
    EXPECT_TRUE(anything_changed(fresh));
    EXPECT_TRUE(row_changed(fresh, 100));
}

}  // namespace
