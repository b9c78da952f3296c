/*
 * Checks the text layer by printing through its functions and reading the results back from the
 * global machine: the character grid, the cursor, the screen-write count and, in the graphics
 * modes, the pixels. The fixture resets that shared machine before each test, and loops whose
 * cases need a fresh screen reset it again themselves. Expected values depend on the current mode,
 * which sets the grid size and glyph height, so a test picks its mode before it places the cursor
 * or prints.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/font.h"
#include "platform/machine.h"
#include "platform/numbers.h"
#include "platform/program.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override { reset_machine(); }

    // The characters of a row from column 1 up to last.
    static std::string cells(int row, int last) {
        // Keeps trailing blanks, which row_text() trims, so a test can check the blank that
        // follows a printed number.
        std::string text;
        for (int column = 1; column <= last; ++column)
            text += static_cast<char>(text_cell(row, column).character);
        return text;
    }

    static std::string row_text(int row) {
        std::string text = cells(row, machine.text_columns);
        // On an all-blank row find_last_not_of() gives npos, and npos + 1 wraps to 0, so the whole
        // string is erased and the result is "".
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    static void expect_cursor(int row, int column) {
        EXPECT_EQ(machine.cursor_row, row);
        EXPECT_EQ(machine.cursor_column, column);
    }
};

TEST_F(TextTest, TextModeCellsTakeForegroundAndBlinkOnBlack) {
    set_text_colour(12);
    print_text("Hi");
    // Adding 16 to a colour asks for blinking: 30 is stored as attribute 0x8E, the blink bit 0x80
    // plus colour 14.
    set_text_colour(16 + 14);
    print_text("!");
    EXPECT_EQ(row_text(1), "Hi!");
    EXPECT_EQ(text_cell(1, 1).attribute, 0x0C);
    EXPECT_EQ(text_cell(1, 3).attribute, 0x8E);
    expect_cursor(1, 4);
}

TEST_F(TextTest, PrintingCountsAsOneScreenWrite) {
    uint64_t before = machine.screen_writes;
    print_text("some text", true);
    EXPECT_EQ(machine.screen_writes, before + 1);
}

TEST_F(TextTest, AFullRowThenALineBreakLeavesNoBlankRow) {
    set_mode(ScreenMode::graphics_320x200);
    move_cursor(3, 1);
    print_text(std::string(40, 'x'));
    expect_cursor(3, 41);  // waiting past the last column
    // The break uses up the pending wrap, so the cursor goes from (3, 41) to row 4; wrapping first
    // and then breaking would end on row 5.
    print_text("", true);
    expect_cursor(4, 1);
    print_text("y");
    EXPECT_EQ(row_text(4), "y");
}

TEST_F(TextTest, ACharacterPastTheLastColumnWrapsFirst) {
    set_mode(ScreenMode::graphics_320x200);
    move_cursor(2, 39);
    print_text("abc");
    EXPECT_EQ(row_text(2), std::string(38, ' ') + "ab");
    EXPECT_EQ(row_text(3), "c");
    expect_cursor(3, 2);
}

TEST_F(TextTest, PrintingPastTheLastRowScrollsGridAndPixels) {
    set_mode(ScreenMode::graphics_320x200);
    set_text_colour(9);
    move_cursor(24, 1);
    print_text("top");
    move_cursor(25, 40);
    print_text("AB");  // B wraps off the last row
    // The wrap of B scrolled everything up one row, taking "top" from 24 to 23; the line break
    // below scrolls once more, to 22.
    EXPECT_EQ(row_text(23), "top");
    EXPECT_EQ(row_text(24), std::string(39, ' ') + "A");
    EXPECT_EQ(row_text(25), "B");
    expect_cursor(25, 2);
    print_text("", true);
    EXPECT_EQ(row_text(22), "top");
    EXPECT_EQ(row_text(25), "");
    expect_cursor(25, 1);

    // The glyph of "t" moved from text row 24 (pixel rows 184..191) to row 22 (168..175).
    const uint8_t* t = glyph_rows('t', 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(machine.pixels[(168 + y) * 320 + x], (t[y] & (0x80 >> x)) ? 9 : 0);
    for (int i = 192 * 320; i < 200 * 320; ++i) ASSERT_EQ(machine.pixels[i], 0);
}

TEST_F(TextTest, TextModeScrollsOnTheLastRow) {
    for (int line = 1; line <= 26; ++line) print_text(std::to_string(line), true);
    EXPECT_EQ(row_text(1), "3");
    EXPECT_EQ(row_text(24), "26");
    EXPECT_EQ(row_text(25), "");
    expect_cursor(25, 1);
}

TEST_F(TextTest, TabToPrintsBlanksOverOldText) {
    print_text(std::string(80, 'X'));
    move_cursor(1, 5);
    tab_to(10);
    // Columns 5 to 9 are blanked and column 10 is left alone: 4 + 5 + 71 = 80.
    EXPECT_EQ(row_text(1), "XXXX     " + std::string(71, 'X'));
    expect_cursor(1, 10);
    tab_to(10);  // already there: nothing
    expect_cursor(1, 10);
}

TEST_F(TextTest, TabToPastTheColumnBreaksTheLineFirst) {
    move_cursor(4, 31);
    tab_to(24);
    expect_cursor(5, 24);
    EXPECT_EQ(row_text(4), "");
    move_cursor(6, 80);
    print_text("z");  // the cursor now waits past column 80
    tab_to(80);
    expect_cursor(7, 80);
}

TEST_F(TextTest, CursorAndTabOutsideTheGridAreIllegal) {
    struct Case {
        ScreenMode mode;
        int row, column;
    };
    for (Case c :
         {Case{ScreenMode::text_80x25, 0, 1}, Case{ScreenMode::text_80x25, 26, 1},
          Case{ScreenMode::text_80x25, 1, 81}, Case{ScreenMode::text_80x25, 1, 0},
          Case{ScreenMode::graphics_320x200, 1, 41}, Case{ScreenMode::graphics_640x480, 31, 1}}) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        set_mode(c.mode);
        EXPECT_THROW(move_cursor(c.row, c.column), ProgramEnd);
        EXPECT_EQ(last_error_report(), "Illegal function call: move_cursor");
    }
    // Relies on the loop's last case having left the machine in 640x480.
    move_cursor(30, 80);  // the last cell of 640x480 is inside
    EXPECT_THROW(tab_to(81), ProgramEnd);
    EXPECT_THROW(tab_to(0), ProgramEnd);
}

// Fixed notation while it needs at most 7 digits, leading zeros after the point included.
TEST_F(TextTest, PrintNumberWritesBasicsFormOfASingle) {
    struct Case {
        float n;
        const char* text;
    };
    // 1e-7 needs seven places after the point and stays fixed, while 1.5e-7 would need eight and
    // takes an exponent. The literal 9999999.5f is already 10000000 as a float, because singles of
    // that size are whole numbers.
    for (Case c :
         {Case{0, " 0 "}, Case{1, " 1 "}, Case{0.05f, " .05 "}, Case{3.33f, " 3.33 "},
          Case{-5, "-5 "}, Case{31, " 31 "}, Case{-0.5f, "-.5 "}, Case{100, " 100 "},
          Case{1234567, " 1234567 "}, Case{12345678, " 1.234568E+07 "}, Case{10000000, " 1E+07 "},
          Case{9999999.5f, " 1E+07 "}, Case{1e-7f, " .0000001 "}, Case{1e-8f, " 1E-08 "},
          Case{0.1234567f, " .1234567 "}, Case{-1.5e-6f, "-.0000015 "}, Case{1.5e-7f, " 1.5E-07 "},
          Case{2.5e20f, " 2.5E+20 "}}) {
        SCOPED_TRACE(c.text);
        reset_machine();
        print_number(c.n);
        // The cursor stops just after the number, so the column before it is the last one printed,
        // trailing blank included.
        EXPECT_EQ(cells(1, machine.cursor_column - 1), c.text);
    }
}

TEST_F(TextTest, PauseSecondsPrintAsTheSettingsScreenShowsThem) {
    struct Case {
        int ticks;
        const char* text;
    };
    for (Case c :
         {Case{0, " 0 "}, Case{1, " .05 "}, Case{9, " .5 "}, Case{18, " 1 "}, Case{60, " 3.33 "}}) {
        SCOPED_TRACE(c.ticks);
        // The 0.1 makes up for 0.18f being slightly above 0.18: 18 ticks give 99.999996, which
        // would floor to 99 and print .99. With it, 60 ticks give 333.43, then 333, then 3.33.
        float seconds = to_single(std::floor(c.ticks / double{0.18f} + double{0.1f}) / 100);
        reset_machine();
        print_text("[");
        print_number(seconds);
        print_text("]");
        EXPECT_EQ(row_text(1), "[" + std::string(c.text) + "]");
    }
}

TEST_F(TextTest, GraphicsTextDrawsWholeCellsInTheTextColour) {
    struct Case {
        ScreenMode mode;
        int colour, drawn_colour, glyph_height;
    };
    // Colours are cut to what the mode holds: 0x1A4 keeps its low eight bits in 320x200, 0x1C its
    // low four in 640x480.
    for (Case c : {Case{ScreenMode::graphics_320x200, 0x1A4, 0xA4, 8},
                   Case{ScreenMode::graphics_640x480, 0x1C, 0x0C, 16}}) {
        set_mode(c.mode);
        // A fill that is neither the text colour nor 0 shows both that the cell's background is
        // painted and that the one-pixel border around it, also scanned below, is untouched.
        machine.pixels.fill(5);
        set_text_colour(c.colour);
        move_cursor(2, 3);
        print_text("\x86");  // Cyrillic Zhe
        const uint8_t* glyph = glyph_rows(0x86, c.glyph_height);
        int left = 16, top = c.glyph_height, width = machine.width;
        for (int y = top - 1; y <= top + c.glyph_height; ++y)
            for (int x = left - 1; x <= left + 8; ++x) {
                bool inside = x >= left && x < left + 8 && y >= top && y < top + c.glyph_height;
                int expected = !inside                                   ? 5
                               : (glyph[y - top] & (0x80 >> (x - left))) ? c.drawn_colour
                                                                         : 0;
                ASSERT_EQ(machine.pixels[y * width + x], expected) << x << "," << y;
            }
        EXPECT_EQ(text_cell(2, 3).character, 0x86);
    }
}

TEST_F(TextTest, TextDumpLinesAreUtf8WithoutTrailingBlanks) {
    set_mode(ScreenMode::graphics_320x200);
    move_cursor(2, 3);
    print_text("\x84\xA0 \xC9\xCD\xBB   ");
    move_cursor(4, 1);
    // The explicit length keeps the NUL characters, at which a plain C string would end. In the
    // dump the leading one becomes a blank and the trailing two are trimmed.
    print_text(std::string("\0x\0\0", 4));
    std::vector<std::string> lines = text_grid_lines();
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "  Да ╔═╗");
    EXPECT_EQ(lines[3], " x");
}

}  // namespace
