// The terminal host in-process: frames drawn on a pseudo-terminal, read back through a small
// model of a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/terminal.h"
#include "hosts/terminal/terminal_kitty.h"
#include "kitty_canvas.h"
#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/reset.h"
#include "platform/screen.h"
#include "sixel_canvas.h"
#include "terminal_screen.h"

namespace {

using namespace std::chrono_literals;

// Standard output turned into a pseudo-terminal of the given size for the host to draw on;
// what it writes is collected from the other side.
class PseudoTerminal {
public:
    PseudoTerminal(int columns, int rows) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
        ioctl(slave, TIOCSWINSZ, &size);
        std::fflush(stdout);
        saved_stdout_ = dup(STDOUT_FILENO);
        dup2(slave, STDOUT_FILENO);
        ::close(slave);
        reader_ = std::thread([this] { drain(); });
    }
    ~PseudoTerminal() {
        dup2(saved_stdout_, STDOUT_FILENO);
        ::close(saved_stdout_);
        stop_ = true;
        reader_.join();
        ::close(master_);
    }
    // Everything written since the last call.
    std::string take() {
        std::this_thread::sleep_for(100ms);
        std::lock_guard lock(mutex_);
        return std::exchange(collected_, {});
    }

private:
    void drain() {
        char bytes[4096];
        while (!stop_) {
            pollfd input{master_, POLLIN, 0};
            if (poll(&input, 1, 10) <= 0) continue;
            ssize_t count = read(master_, bytes, sizeof bytes);
            if (count <= 0) continue;
            std::lock_guard lock(mutex_);
            collected_.append(bytes, static_cast<size_t>(count));
        }
    }
    int master_ = -1;
    int saved_stdout_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string collected_;
};

// Stores into the machine as drawing does, marking what changed in the record of changes.
void set_pixel(int x, int y, uint8_t index) {
    machine.pixels[y * machine.width + x] = index;
    mark_rows(y, y + 1);
}
void set_cell(int row, int column, TextCell cell) {
    text_cell(row, column) = cell;
    mark_rows((row - 1) * 16, row * 16);
}
void set_colour(int index, Rgb6 colour) {
    if (!(machine.palette[index] == colour)) mark_colour(index);
    machine.palette[index] = colour;
}

class TerminalFrames : public testing::Test {
protected:
    void SetUp() override {
        reset_machine();
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override {
        if (terminal) terminal->close();
        terminal.reset();
        reset_machine();
        unsetenv("LC_ALL");
    }
    void open_terminal(TerminalPixels pixels = TerminalPixels::blocks) {
        HostSettings settings{.display = "terminal", .program_name = "test"};
        settings.terminal_colours = TerminalColours::direct;
        settings.terminal_pixels = pixels;
        terminal = make_terminal_host(settings).host;
        ASSERT_TRUE(terminal);
    }
    void show() {
        ++machine.screen_writes;
        terminal->show();
    }
    PseudoTerminal pty{100, 30};
    ScreenModel screen{100, 30};
    std::unique_ptr<Host> terminal;
};

TEST_F(TerminalFrames, TextModeIsRealTextInItsColoursThroughTheCodePage) {
    text_cell(1, 1) = {'A', 0x1E};   // yellow on blue
    text_cell(2, 3) = {0x80, 0x4F};  // CP866 0x80 is Cyrillic А, white on red
    open_terminal();
    show();
    screen.feed(pty.take());
    EXPECT_EQ(screen.at(0, 0).glyph, "A");
    EXPECT_EQ(screen.at(0, 0).ink, yellow);
    EXPECT_EQ(screen.at(0, 0).paper, blue);
    EXPECT_EQ(screen.at(1, 2).glyph, "\u0410");
    EXPECT_EQ(screen.at(1, 2).ink, white);
    EXPECT_EQ(screen.at(1, 2).paper, red);

    // One changed cell is all the next frame sends.
    set_cell(25, 80, {'z', 0x0C});
    show();
    EXPECT_EQ(screen.feed(pty.take()), 1);
    EXPECT_EQ(screen.at(24, 79).glyph, "z");
    EXPECT_EQ(screen.at(24, 79).ink, light_red);
    EXPECT_EQ(screen.at(0, 0).glyph, "A");
}

// 100x30 cells hold a 4:3 picture of 80 columns by 30 rows (60 half-block rows), 10 columns
// from either side; a palette write re-colours what is shown.
TEST_F(TerminalFrames, GraphicsFitAFourByThreePictureAndFollowThePalette) {
    set_mode(ScreenMode::graphics_640x480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            machine.pixels[y * 640 + x] = x < 320 ? 1 : (y < 240 ? 14 : 15);
    open_terminal();
    show();
    screen.feed(pty.take());
    for (int row : {0, 14, 15, 29}) {
        EXPECT_EQ(screen.at(row, 9).paper, black) << row;
        EXPECT_EQ(screen.at(row, 90).paper, black) << row;
        EXPECT_EQ(screen.at(row, 10).upper(), blue) << row;
        EXPECT_EQ(screen.at(row, 49).upper(), blue) << row;
        EXPECT_EQ(screen.at(row, 50).upper(), row < 15 ? yellow : white) << row;
        EXPECT_EQ(screen.at(row, 89).upper(), row < 15 ? yellow : white) << row;
    }
    set_colour(1, {0x2A, 0, 0});
    show();
    screen.feed(pty.take());
    EXPECT_EQ(screen.at(0, 10).upper(), red);
    EXPECT_EQ(screen.at(29, 49).upper(), red);
}

// The bars beside a picture are blank cells on black, never full blocks over the paper an
// earlier cell left: a font whose block does not fill its cell would show that paper between
// rows. The picture's right edge has black ink on blue paper, so a full block of black ink
// would save a colour change there.
TEST_F(TerminalFrames, TheBarsBesideAPictureAreBlankCellsOnBlack) {
    set_mode(ScreenMode::graphics_640x480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            machine.pixels[y * 640 + x] = y % 16 >= 8 ? 1 : (x < 600 ? 14 : 0);
    open_terminal();
    show();
    std::string frame = pty.take();
    EXPECT_EQ(frame.find("\u2588"), std::string::npos) << "a full block was sent";
    screen.feed(frame);
    for (int row = 0; row < 30; ++row) {
        for (int column : {0, 9, 90, 99}) {
            EXPECT_EQ(screen.at(row, column).glyph, " ") << row << "," << column;
            EXPECT_EQ(screen.at(row, column).paper, black) << row << "," << column;
        }
        EXPECT_EQ(screen.at(row, 89).upper(), black) << row;
        EXPECT_EQ(screen.at(row, 10).upper(), yellow) << row;
    }
}

// Block frames sent change by change, with drawing between them that another consumer of the
// record looks at, leave the cells a whole frame of the end draws, in every mode.
TEST_F(TerminalFrames, BlockUpdatesLeaveTheCellsAWholeFrameDraws) {
    for (ScreenMode mode :
         {ScreenMode::graphics_640x480, ScreenMode::graphics_320x200, ScreenMode::text_80x25}) {
        SCOPED_TRACE(static_cast<int>(mode));
        reset_machine();
        set_mode(mode);
        open_terminal();
        ScreenModel updated(100, 30);
        show();
        updated.feed(pty.take());
        bool text = mode == ScreenMode::text_80x25;
        // A cell of the text or a 16x16 block, large enough to show in the cells.
        auto mark = [&](int x, int y, uint8_t index) {
            if (text) {
                set_cell(y / 16 + 1, x / 8 + 1, {'#', index});
                return;
            }
            for (int dy = 0; dy < 16; ++dy)
                for (int dx = 0; dx < 16; ++dx)
                    set_pixel((x + dx) % machine.width, (y + dy) % machine.height, index);
        };
        ChangeCursor other_consumer;
        struct Step {
            const char* change;
            std::function<void()> apply;
            int cells;  // at least, and nothing when 0
        } steps[] = {
            {"nothing", [] {}, 0},
            {"a mark", [&] { mark(100, 50, 14); }, 1},
            {"marks while another consumer looked",
             [&] {
                 mark(300, 10, 12);
                 end_look(other_consumer);
                 mark(10, 190, 10);
             },
             2},
            {"another consumer looked at nothing new", [&] { end_look(other_consumer); }, 0},
            {"a colour",
             [&] {
                 set_colour(14, {63, 0, 0});
             },
             1},
            {"a mark and the same colour", [&] { mark(40, 120, 9); }, 1},
        };
        for (const Step& step : steps) {
            step.apply();
            show();
            int sent = updated.feed(pty.take());
            if (step.cells == 0)
                EXPECT_EQ(sent, 0) << step.change;
            else
                EXPECT_GE(sent, step.cells) << step.change;
        }
        terminal->close();
        open_terminal();
        ScreenModel whole(100, 30);
        show();
        whole.feed(pty.take());
        EXPECT_EQ(shown_cells(updated), shown_cells(whole));
        terminal->close();
        terminal.reset();
    }
}

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A terminal that says no pixel size is taken to have 10x20-pixel cells: 100x30 cells hold
// 640x480 in the pixels of 29 rows, 18 columns from the left and two rows from the top, sent
// whole as one image. A changed pixel sends its cell only; the text mode is text.
TEST_F(TerminalFrames, TerminalPicturesSendOnlyTheCellsThatChanged) {
    set_mode(ScreenMode::graphics_640x480);
    open_terminal(TerminalPixels::sixel);
    show();
    std::string first = pty.take();
    EXPECT_EQ(count_of(first, "\x1bP"), 1);
    EXPECT_NE(first.find("\x1b[3;19H\x1bP0;1;0q\"1;1;640;480"), std::string::npos);
    set_pixel(5, 100, 14);
    show();
    std::string second = pty.take();
    EXPECT_EQ(count_of(second, "\x1bP"), 1);
    // Rows 100-119: strip 5, its first cell alone.
    EXPECT_NE(second.find("\x1b[8;19H\x1bP0;1;0q\"1;1;10;20#"), std::string::npos);
    show();
    EXPECT_EQ(count_of(pty.take(), "\x1bP"), 0);
    set_mode(ScreenMode::text_80x25);
    set_cell(1, 1, {'A', 0x07});
    show();
    std::string text = pty.take();
    EXPECT_EQ(count_of(text, "\x1bP"), 0);
    EXPECT_NE(text.find("\x1b[2J"), std::string::npos);  // the picture cleared away
    screen.feed(text);
    EXPECT_EQ(screen.at(0, 0).glyph, "A");
}

// A picture with a colour in every strip and index 9 in one screen row alone.
void draw_stripes() {
    for (int y = 0; y < machine.height; ++y)
        for (int x = 0; x < machine.width; ++x)
            machine.pixels[y * machine.width + x] = static_cast<uint8_t>(x * 8 / machine.width);
    std::fill_n(&machine.pixels[machine.height / 2 * machine.width], machine.width / 2, 9);
}

// Each change sends images that draw only the cells it reaches (one image, unless the cells are
// far apart), and the pixels the updates
// leave on the screen are those one whole picture of the end shows, in 640x480 and in 320x200
// (rows and columns repeated).
TEST_F(TerminalFrames, SixelUpdatesLeaveThePictureAWholeRedrawDraws) {
    constexpr int cell_pixels = SixelCanvas::cell_width * SixelCanvas::cell_height;
    for (ScreenMode mode : {ScreenMode::graphics_640x480, ScreenMode::graphics_320x200}) {
        SCOPED_TRACE(static_cast<int>(mode));
        reset_machine();
        set_mode(mode);
        draw_stripes();
        open_terminal(TerminalPixels::sixel);
        SixelCanvas updated(100, 30);
        show();
        EXPECT_EQ(updated.feed(pty.take()), 1);
        EXPECT_EQ(updated.drawn(), 640 * 480);
        int width = machine.width, height = machine.height;
        struct Step {
            const char* change;
            std::function<void()> apply;
            int cells;
            int images = 1;
        } steps[] = {
            {"one pixel", [&] { set_pixel(5, height / 4, 14); }, 1},
            // Index 9 fills the left half of one row: 32 cells of one strip.
            {"a colour in one row",
             [&] {
                 set_colour(9, {63, 0, 40});
             },
             32},
            {"a colour set as it was", [&] { set_colour(3, machine.palette[3]); }, 0, 0},
            // Index 3 is the fourth of eight columns: 8 cells of every strip.
            {"a colour in every strip",
             [&] {
                 set_colour(3, {10, 20, 30});
             },
             8 * 24},
            {"both ends of one row",
             [&] {
                 set_pixel(0, height / 4 + 1, 12);
                 set_pixel(width - 1, height / 4 + 1, 12);
             },
             2},
            {"the first and last rows",
             [&] {
                 set_pixel(width - 1, 0, 12);
                 set_pixel(0, height - 1, 12);
             },
             2, 2},
        };
        for (const Step& step : steps) {
            step.apply();
            show();
            EXPECT_EQ(updated.feed(pty.take()), step.images) << step.change;
            EXPECT_EQ(updated.drawn(), step.cells * cell_pixels) << step.change;
        }
        // The pixel changed first, yellow (100%, 100%, 33%), where the picture shows it.
        int x = 180 + 5 * 640 / width, y = 40 + height / 4 * 480 / height;
        EXPECT_EQ(updated.at(x, y), 0x646421u);
        EXPECT_NE(updated.at(x - 1, y), 0x646421u);
        EXPECT_NE(updated.at(x, y - 1), 0x646421u);
        terminal->close();
        open_terminal(TerminalPixels::sixel);
        SixelCanvas whole(100, 30);
        show();
        whole.feed(pty.take());
        EXPECT_EQ(whole.at(180, 40), updated.at(180, 40));  // the picture's top left
        EXPECT_NE(whole.at(180, 40), SixelCanvas::untouched);
        EXPECT_TRUE(updated.pixels() == whole.pixels());
        terminal->close();
        terminal.reset();
    }
}

// Kitty graphics: the first frame sends the image whole, placed where sixel's first strip goes;
// each change is patches of the strips it reaches, runs of cells as sixel sends them, and what
// the patches leave is what a whole picture of the end shows. The text mode takes the image away.
TEST_F(TerminalFrames, KittyImagesArePatchedOnlyWhereTheyChanged) {
    for (ScreenMode mode : {ScreenMode::graphics_640x480, ScreenMode::graphics_320x200}) {
        SCOPED_TRACE(static_cast<int>(mode));
        reset_machine();
        set_mode(mode);
        draw_stripes();
        open_terminal(TerminalPixels::kitty);
        KittyCanvas updated;
        show();
        std::vector<KittyCommand> first = updated.feed(pty.take());
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].text("a"), "T");
        EXPECT_EQ(first[0].cursor, "3;19");
        EXPECT_EQ(updated.width, 640);
        int width = machine.width, height = machine.height;
        set_pixel(5, height / 4, 14);
        show();
        std::vector<KittyCommand> patches = updated.feed(pty.take());
        ASSERT_EQ(patches.size(), 1u);
        EXPECT_EQ(patches[0].text("a"), "f");
        // Frame rows 120-139 show screen row height / 4: strip 6, the one cell of column 5.
        EXPECT_EQ(patches[0].key("x"), 5 * 640 / width / 10 * 10);
        EXPECT_EQ(patches[0].key("y"), 120);
        EXPECT_EQ(patches[0].key("s"), 10);
        EXPECT_EQ(patches[0].key("v"), 20);
        show();
        EXPECT_TRUE(updated.feed(pty.take()).empty());
        set_colour(3, {10, 20, 30});  // a colour in every strip
        set_pixel(width - 1, height - 1, 12);
        show();
        // The colour's band in each strip, and the corner's cell apart from it in the last.
        std::vector<KittyCommand> recoloured = updated.feed(pty.take());
        EXPECT_EQ(recoloured.size(), 25u);
        for (const KittyCommand& command : recoloured) EXPECT_EQ(command.text("a"), "f");
        EXPECT_EQ(updated.fault, "");
        terminal->close();
        open_terminal(TerminalPixels::kitty);
        KittyCanvas whole;
        show();
        whole.feed(pty.take());
        EXPECT_TRUE(updated.pixels() == whole.pixels());
        set_mode(ScreenMode::text_80x25);
        show();
        whole.feed(pty.take());
        EXPECT_EQ(whole.width, 0);  // deleted
        terminal->close();
        terminal.reset();
    }
}

// A terminal that says its pixel size only after its first size (cells of 8x20, not the
// 10x20 taken before) gets the picture again, whole, placed by the cells it now has.
TEST_F(TerminalFrames, APixelSizeSaidLateMovesThePicture) {
    set_mode(ScreenMode::graphics_640x480);
    open_terminal(TerminalPixels::kitty);
    show();
    KittyCanvas canvas;
    ASSERT_EQ(canvas.feed(pty.take()).size(), 1u);
    winsize size{30, 100, 800, 600};
    ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
    show();
    std::vector<KittyCommand> again = canvas.feed(pty.take());
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].text("a"), "d");
    EXPECT_EQ(again[1].text("a"), "T");
    EXPECT_EQ(again[1].cursor, "3;11");  // (100 - 640 / 8) / 2 columns in
}

}  // namespace
