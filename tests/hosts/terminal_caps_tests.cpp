// What the terminal host decides from what a terminal says of itself, and how it draws for each
// kind: colour depths, charsets, device attributes, block cells, the small-terminal notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "hosts/terminal/terminal_caps.h"
#include "hosts/terminal/terminal_charset.h"
#include "hosts/terminal/terminal_colour.h"
#include "hosts/terminal/terminal_grid.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "platform/utf8.h"

namespace {

// The rows pin an order of precedence. A depth the user chose is returned as it is, even when
// terminfo knows less. With automatic, a COLORTERM of truecolor or 24bit gives direct colour even
// beside a terminfo count of 8, and only after that do the terminfo flag and colour count decide.
TEST(TerminalCaps, ColourDepthFromColortermAndTerminfo) {
    struct Case {
        const char* what;
        const char* colorterm;
        bool found;
        // -1 stands both for an entry that names no colours and for a missing entry; found tells
        // the two apart, and both end in mono.
        int colours;
        bool direct_flag;
        TerminalColours chosen, expected;
    };
    constexpr auto automatic = TerminalColours::automatic;
    const Case cases[] = {
        {"xterm-256color, COLORTERM=truecolor", "truecolor", true, 256, false, automatic,
         TerminalColours::direct},
        {"COLORTERM=24bit", "24bit", true, 8, false, automatic, TerminalColours::direct},
        {"xterm-256color alone", "", true, 256, false, automatic, TerminalColours::palette256},
        {"terminfo RGB flag", "", true, 256, true, automatic, TerminalColours::direct},
        {"xterm-direct's colours", "", true, 0x1000000, false, automatic, TerminalColours::direct},
        {"xterm, linux: 8", "", true, 8, false, automatic, TerminalColours::ansi16},
        {"16 colours", "", true, 16, false, automatic, TerminalColours::ansi16},
        {"dumb: no colours", "", true, -1, false, automatic, TerminalColours::mono},
        {"an entry this machine lacks", "", false, -1, false, automatic, TerminalColours::mono},
        {"COLORTERM=yes is no promise", "yes", true, 256, false, automatic,
         TerminalColours::palette256},
        {"the user's choice wins", "truecolor", true, 256, false, TerminalColours::ansi16,
         TerminalColours::ansi16},
        {"even for more than found", "", false, -1, false, TerminalColours::direct,
         TerminalColours::direct},
    };
    for (const Case& c : cases) {
        // Fresh facts for each row, so nothing set for one terminal carries over to the next.
        TerminalFacts facts;
        facts.colorterm = c.colorterm;
        facts.terminfo_found = c.found;
        facts.terminfo_colours = c.colours;
        facts.terminfo_direct = c.direct_flag;
        EXPECT_EQ(choose_colours(facts, c.chosen), c.expected) << c.what;
    }
}

// The real terminfo database, through the environment.
TEST(TerminalCaps, FactsComeFromTheTerminfoEntryOfTerm) {
    const char* saved = std::getenv("TERM");
    // Copied before the first setenv, because changing TERM may invalidate the pointer getenv
    // returned.
    std::string saved_term = saved ? saved : "";
    setenv("TERM", "xterm-256color", 1);
    TerminalFacts facts = read_terminal_facts();
    // The checks from here on are EXPECT and not ASSERT: a failed one must not leave the test
    // before TERM is put back at its end.
    EXPECT_TRUE(facts.terminfo_found);
    EXPECT_EQ(facts.terminfo_colours, 256);
    setenv("TERM", "dumb", 1);
    facts = read_terminal_facts();
    EXPECT_TRUE(facts.terminfo_found);
    EXPECT_EQ(choose_colours(facts, TerminalColours::automatic), TerminalColours::mono);
    setenv("TERM", "no-such-terminal", 1);
    EXPECT_FALSE(read_terminal_facts().terminfo_found);
    // By now the pointer serves only to tell a TERM that was unset from one that was empty; the
    // value itself comes from the copy.
    if (saved)
        setenv("TERM", saved_term.c_str(), 1);
    else
        unsetenv("TERM");
}

TEST(TerminalCaps, EveryTerminalButTheLinuxConsoleHasATitle) {
    // The first pair is spelled out so that the list's element type can be deduced; the braced
    // rows after it convert to that type. An empty TERM counts as having a title, and
    // linux-16color shows that more than the bare name linux is taken for the console.
    for (auto [term, titled] : {std::pair{"xterm-256color", true},
                                {"tmux-256color", true},
                                {"dumb", true},
                                {"", true},
                                {"linux", false},
                                {"linux-16color", false}}) {
        TerminalFacts facts;
        facts.term = term;
        EXPECT_EQ(terminal_has_title(facts), titled) << term;
    }
}

TEST(TerminalCaps, Utf8FromTheLocale) {
    struct Case {
        const char* name;
        // When this is not empty it agrees with the expected answer in each row; when it is empty,
        // the part of the name after the dot has to do.
        const char* codeset;
        bool utf8;
    };
    // de_DE.utf8@euro asks the most of the name: its codeset is in lower case, has no hyphen and
    // is followed by a modifier. A name with no codeset at all, such as en_US, is not UTF-8.
    const Case cases[] = {
        {"C.UTF-8", "UTF-8", true},
        {"C", "ANSI_X3.4-1968", false},
        {"ru_RU.KOI8-R", "KOI8-R", false},
        // Not installed here: the name's codeset decides.
        {"en_US.UTF-8", "", true},
        {"de_DE.utf8@euro", "", true},
        {"ru_RU.CP1251", "", false},
        {"en_US", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        TerminalFacts facts;
        facts.locale_name = c.name;
        facts.locale_codeset = c.codeset;
        EXPECT_EQ(locale_is_utf8(facts), c.utf8) << c.name;
    }
}

TEST(TerminalCaps, SixelFromTheDeviceAttributes) {
    struct Case {
        const char* reply;
        // The offset of the reply's ESC among the bytes: 2 for the row that begins with "ab". It
        // is npos when no complete reply is there.
        size_t start;
        bool sixel;
    };
    constexpr size_t none = std::string_view::npos;
    const Case cases[] = {
        {"\x1b[?63;1;2;4;6;9;15;22c", 0, true},  // xterm -ti vt340
        {"\x1b[?1;2c", 0, false},                // tmux, xterm by default
        {"\x1b[?62;22c", 0, false},
        {"\x1b[?4;6c", 0, false},  // 4 as the class is not the feature
        {"ab\x1b[?64;4c", 2, true},
        {"\x1b[?64;4", none, false},  // not complete yet
        {"\x1b[A", none, false},
    };
    for (const Case& c : cases) {
        // The message skips the first byte so that a reply beginning with ESC is printed as text
        // and not acted on by the terminal showing the test's output.
        EXPECT_EQ(find_attributes_reply(c.reply), c.start) << c.reply + 1;
        // Asked of incomplete replies too: "?64;4" already holds the 4 but lacks the closing c, so
        // it must not count as sixel yet.
        EXPECT_EQ(attributes_list_sixel(c.reply), c.sixel) << c.reply + 1;
    }
}

// tmux shows the kitty graphics query as a pane title and screen as its status line.
TEST(TerminalCaps, NoKittyGraphicsQueryInsideAMultiplexer) {
    // Either sign of a multiplexer is enough to keep the query back: the flag, even with
    // TERM=xterm-kitty, or a TERM that begins with tmux or screen, even when the rest names
    // another terminal, as in screen.xterm-256color.
    struct Case {
        const char* term;
        bool multiplexer;
        bool asked;
    };
    const Case cases[] = {
        {"xterm-kitty", false, true},    {"xterm-256color", false, true},
        {"xterm-kitty", true, false},  // TMUX or STY set, whatever TERM says
        {"tmux-256color", false, false}, {"screen.xterm-256color", false, false},
        {"screen", false, false},
    };
    for (const Case& c : cases) {
        TerminalFacts facts;
        facts.term = c.term;
        facts.multiplexer = c.multiplexer;
        EXPECT_EQ(may_ask_for_kitty_graphics(facts), c.asked) << c.term << " " << c.multiplexer;
    }
}

// The answer to the kitty graphics query among the bytes that came before the device
// attributes: keys typed around it stay keys.
TEST(TerminalCaps, KittyGraphicsFromTheQuerysAnswer) {
    struct Case {
        const char* bytes;
        // Exactly the answer's bytes, from its ESC to the closing ESC \, so in the second row the
        // q before it and the w after it stay outside. A refusal is still found as an answer; only
        // accepted tells it from an OK.
        const char* reply;
        bool accepted;
    };
    // The id must match as a whole number: 310 begins with the digits 31 but is not it.
    const Case cases[] = {
        {"\x1b_Gi=31;OK\x1b\\", "\x1b_Gi=31;OK\x1b\\", true},  // kitty
        {"q\x1b_Gi=31;OK\x1b\\w", "\x1b_Gi=31;OK\x1b\\", true},
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", false},
        {"\x1b_Gi=310;OK\x1b\\", "", false},  // another image's answer
        {"\x1b_Gi=31;OK", "", false},         // not complete yet
        {"", "", false},                      // a terminal that passes over the query
    };
    for (const Case& c : cases) {
        std::string_view reply = find_kitty_graphics_reply(c.bytes);
        EXPECT_EQ(reply, c.reply) << c.bytes + 1;
        EXPECT_EQ(kitty_graphics_accepted(reply), c.accepted) << c.bytes + 1;
    }
}

TEST(TerminalColour, NearestColourOfEachDepthAndItsSequence) {
    struct Case {
        uint32_t rgb;
        TerminalColours depth;
        // What this number means depends on the depth: 0xRRGGBB for direct, a palette index for
        // 256 and 16 colours, and 0 or 1 for mono. It must therefore go to append_colours with the
        // same depth it was made for.
        uint32_t colour;
        const char* ink;
        const char* paper;
    };
    // In the 256-colour palette the cube starts at 16 with levels 0, 95, 135, 175, 215 and 255, so
    // 0xFF8700 is 16 + 36*5 + 6*2 + 0 = 208, and 0x0000AA (170) goes to level 175, 16 + 3 = 19.
    // Greys start at 232 with 8 and rise by 10, so 0x808080 (128) is 232 + 12 = 244.
    const Case cases[] = {
        {0x0000AA, TerminalColours::direct, 0x0000AA, "\x1b[38;2;0;0;170m", "\x1b[48;2;0;0;170m"},
        {0x000000, TerminalColours::palette256, 16, "\x1b[38;5;16m", "\x1b[48;5;16m"},
        {0xFFFFFF, TerminalColours::palette256, 231, "\x1b[38;5;231m", "\x1b[48;5;231m"},
        {0x0000AA, TerminalColours::palette256, 19, "\x1b[38;5;19m", "\x1b[48;5;19m"},
        {0x808080, TerminalColours::palette256, 244, "\x1b[38;5;244m", "\x1b[48;5;244m"},  // grey
        {0x555555, TerminalColours::palette256, 240, "\x1b[38;5;240m", "\x1b[48;5;240m"},
        {0xFF8700, TerminalColours::palette256, 208, "\x1b[38;5;208m", "\x1b[48;5;208m"},
        // The VGA's colours are the ANSI ones, in ANSI order.
        {0x0000AA, TerminalColours::ansi16, 4, "\x1b[34m", "\x1b[44m"},
        {0xAA5500, TerminalColours::ansi16, 3, "\x1b[33m", "\x1b[43m"},
        {0xFF5555, TerminalColours::ansi16, 9, "\x1b[91m", "\x1b[101m"},
        {0x555555, TerminalColours::ansi16, 8, "\x1b[90m", "\x1b[100m"},
        {0x0000B0, TerminalColours::ansi16, 4, "\x1b[34m", "\x1b[44m"},
        {0xAAAAAA, TerminalColours::mono, 1, "", "\x1b[7m"},
        {0x0000AA, TerminalColours::mono, 0, "", "\x1b[27m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb);
        uint32_t colour = terminal_colour(c.rgb, c.depth);
        EXPECT_EQ(colour, c.colour);
        std::string ink, paper;
        // nullopt leaves that side out of the sequence, so ink and paper can each be checked
        // alone.
        append_colours(ink, colour, std::nullopt, c.depth);
        append_colours(paper, std::nullopt, colour, c.depth);
        EXPECT_EQ(ink, c.ink);
        EXPECT_EQ(paper, c.paper);
    }
    // Ink and paper together in one sequence; monochrome has no ink.
    std::string both;
    // The calls append to one string, so the expected text is their sequences in order. The last
    // call, with neither colour, must add nothing.
    append_colours(both, 0x010203, 0x040506, TerminalColours::direct);
    append_colours(both, 9, 4, TerminalColours::ansi16);
    append_colours(both, 1, 1, TerminalColours::mono);
    append_colours(both, std::nullopt, std::nullopt, TerminalColours::ansi16);
    EXPECT_EQ(both, "\x1b[38;2;1;2;3;48;2;4;5;6m\x1b[91;44m\x1b[7m");
}

TEST(TerminalCharset, AsciiStandInsKeepOneCharacterEach) {
    struct Case {
        char32_t character;
        char ascii;
    };
    const Case cases[] = {
        {U'A', 'A'}, {U'~', '~'}, {U'Б', 'B'}, {U'Ж', 'Z'}, {U'я', 'a'}, {U'ё', 'e'},
        {U'ы', 'y'}, {U'═', '-'}, {U'║', '|'}, {U'╔', '+'}, {U'┼', '+'}, {U'░', '#'},
        {U'█', '#'}, {U'√', '?'}, {U'№', '?'}, {0xA0, ' '}, {U'·', '.'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ascii_stand_in(c.character), c.ascii) << static_cast<uint32_t>(c.character);
}

// The machine is one global shared by the tests, so it is reset both before and after each of
// them; otherwise a mode or pixels left by one would show in another's cells.
class TerminalCells : public testing::Test {
protected:
    void SetUp() override { reset_machine(); }
    void TearDown() override { reset_machine(); }
    // As UTF-8 text, so that a glyph compares with a string literal and prints readably when a
    // check fails.
    static std::string glyph(const Cell& cell) {
        std::string text;
        append_utf8(text, cell.glyph);
        return text;
    }
};

// 8x3 cells hold the 4:3 picture exactly: quadrant samples are 40x80 pixels of 640x480.
TEST_F(TerminalCells, QuadrantCellsKeepEdgesWithTwoColoursEach) {
    set_mode(ScreenMode::graphics_640x480);
    // Rows are taken as 640 pixels long, which fits only the mode set above, and there is no
    // clipping: a rectangle must lie inside the picture.
    auto fill = [](int x0, int y0, int width, int height, uint8_t colour) {
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x) machine.pixels[y * 640 + x] = colour;
    };
    // A cell is 80x160 pixels, so cell n of the top row starts at x = 80n: cell 1's right half
    // begins at 120 and cell 2 at 160.
    fill(0, 0, 40, 80, 15);     // cell 0: only its upper-left quadrant white
    fill(120, 0, 40, 160, 15);  // cell 1: its right half white
    fill(160, 0, 80, 80, 4);    // cell 2: red above, blue and light blue below
    fill(160, 80, 40, 80, 1);
    fill(200, 80, 40, 80, 9);
    Grid grid(8, 3);
    draw_graphics_cells(grid, {TerminalColours::direct, true, TerminalPixels::blocks});
    // The grid is addressed row first, then column, the opposite of the x, y order in fill.
    EXPECT_EQ(glyph(grid.at(0, 0)), "\u2598");
    EXPECT_EQ(grid.at(0, 0).ink, 0xFFFFFFu);
    EXPECT_EQ(grid.at(0, 0).paper, 0u);
    // The ink is the upper left's colour: black on white, all but the upper right.
    EXPECT_EQ(glyph(grid.at(0, 1)), "\u258C");
    EXPECT_EQ(grid.at(0, 1).ink, 0u);
    EXPECT_EQ(grid.at(0, 1).paper, 0xFFFFFFu);
    // Three colours meet in this cell but it can show only two, so blue and light blue share the
    // lower half and red keeps the upper half as ink.
    EXPECT_EQ(glyph(grid.at(0, 2)), "\u2580");
    EXPECT_EQ(grid.at(0, 2).ink, 0xAA0000u);
    // A cell of one colour is a space, whose ink would not be seen.
    EXPECT_EQ(glyph(grid.at(0, 3)), " ");
    EXPECT_EQ(glyph(grid.at(1, 0)), " ");
}

TEST_F(TerminalCells, WithoutUtf8GraphicsAreSpacesOrAsciiShades) {
    set_mode(ScreenMode::graphics_320x200);
    for (int x = 0; x < 320; ++x) machine.pixels[x] = x < 160 ? 15 : 7;  // first row only
    Grid grid(8, 3);
    for (TerminalColours depth : {TerminalColours::direct, TerminalColours::ansi16}) {
        draw_graphics_cells(grid, {depth, false, TerminalPixels::blocks});
        // With no block characters the picture is carried by the cells' paper alone, so even the
        // cells where white or grey pixels were set hold spaces.
        for (const Cell& cell : grid.cells) EXPECT_EQ(cell.glyph, U' ');
    }
    // One pixel a cell: 8x3 samples, the top row from the screen's first 67 rows.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) machine.pixels[y * 320 + x] = x < 160 ? 15 : 8;
    // UTF-8 is on here, yet the shades are ASCII: in mono they are used whatever the charset. The
    // grid still holds the spaces of the draws before, which this one must replace.
    draw_graphics_cells(grid, {TerminalColours::mono, true, TerminalPixels::blocks});
    EXPECT_EQ(grid.at(0, 0).glyph, U'@');
    // Each cell is 40 pixels wide, so column 3 ends at x = 159 and is the last white one; column 4
    // starts at 160 in the dark grey.
    EXPECT_EQ(grid.at(2, 3).glyph, U'@');
    EXPECT_EQ(grid.at(0, 4).glyph, U'-');  // dark grey 0x555555, a third of the way
}

TEST_F(TerminalCells, TextWithoutUtf8IsAsciiAndASmallTerminalGetsANotice) {
    // text_cell counts rows and columns from 1 and the grid from 0, so this is the grid's (0, 0).
    // In 0x1E the low digit is the ink, 14, and the high digit the paper, 1.
    text_cell(1, 1) = {0x80, 0x1E};  // CP866 А
    text_cell(1, 2) = {0xCD, 0x1E};  // ═
    text_cell(1, 3) = {0xFC, 0x1E};  // №
    Grid grid(80, 25);
    draw_text_cells(grid, {TerminalColours::ansi16, false, TerminalPixels::blocks});
    EXPECT_EQ(grid.at(0, 0).glyph, U'A');
    EXPECT_EQ(grid.at(0, 1).glyph, U'-');
    EXPECT_EQ(grid.at(0, 2).glyph, U'?');
    // The VGA and ANSI orders swap the red and blue bits: 14 is 8+4+2 and becomes 8+2+1 = 11, and
    // paper 1 becomes 4.
    EXPECT_EQ(grid.at(0, 0).ink, 11u);   // yellow
    EXPECT_EQ(grid.at(0, 0).paper, 4u);  // on blue
    draw_text_cells(grid, {TerminalColours::ansi16, true, TerminalPixels::blocks});
    // This is the Cyrillic letter, a different code point from the Latin A expected without UTF-8,
    // though they look the same.
    EXPECT_EQ(grid.at(0, 0).glyph, U'А');

    // One size too small both ways, one a single column short and one a single row short: each
    // alone must bring the notice.
    for (auto [columns, rows] : {std::pair{40, 12}, {79, 25}, {80, 24}}) {
        Grid small(columns, rows);
        draw_text_cells(small, {TerminalColours::ansi16, true, TerminalPixels::blocks});
        std::string line;
        // The notice is plain ASCII, so bytes and columns agree over its length, and its 37
        // characters fit even the 40-column grid.
        for (int column = 0; column < columns; ++column) line += glyph(small.at(0, column));
        std::string expected = "Needs a terminal of 80x25 (now " + std::to_string(columns) + "x" +
                               std::to_string(rows) + ")";
        EXPECT_EQ(line.substr(0, expected.size()), expected);
        // The row below stays blank: the notice replaces the screen's text and is not laid over
        // it.
        EXPECT_EQ(glyph(small.at(1, 0)), " ");
    }
}

}  // namespace
