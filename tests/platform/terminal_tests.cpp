// The terminal host: frames read back through a small model of a terminal, in-process on a
// pseudo-terminal and end to end in tmux.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/terminal.h"
#include "platform/machine.h"
#include "support/run_binary.h"
#include "tmux_command.h"

namespace {

using namespace std::chrono_literals;

struct Rgb {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

constexpr Rgb black{0, 0, 0}, blue{0, 0, 170}, red{170, 0, 0}, white{255, 255, 255},
    yellow{255, 255, 85}, light_red{255, 85, 85};

struct ScreenCell {
    std::string glyph = " ";  // UTF-8
    Rgb ink, paper;
    // The colour of the upper left of the cell, as a block picture shows it: the ink where the
    // block covers the upper left.
    Rgb upper() const {
        for (const char* block :
             {"\u2580", "\u2598", "\u259B", "\u259C", "\u258C", "\u259A", "\u2599", "\u2588"})
            if (glyph == block) return ink;
        return paper;
    }
};

// Enough of a terminal to read frames back: cursor moves, 24-bit colours, UTF-8 characters.
class ScreenModel {
public:
    ScreenModel(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns) * rows) {}

    // Returns the number of characters printed.
    int feed(const std::string& bytes) {
        int printed = 0;
        for (size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t end = bytes.find_first_of("ABCDHJKhlm", i + 2);
                if (end == std::string::npos) break;
                control(bytes[end], bytes.substr(i + 2, end - i - 2));
                i = end + 1;
            } else if (bytes[i] == '\n') {
                ++row_, column_ = 0, ++i;
            } else {
                size_t length = 1;
                auto lead = static_cast<uint8_t>(bytes[i]);
                if (lead >= 0xF0)
                    length = 4;
                else if (lead >= 0xE0)
                    length = 3;
                else if (lead >= 0xC0)
                    length = 2;
                if (row_ < rows_ && column_ < columns_)
                    at(row_, column_) = {bytes.substr(i, length), ink_, paper_};
                ++column_, ++printed, i += length;
            }
        }
        return printed;
    }
    ScreenCell& at(int row, int column) {
        return cells_[static_cast<size_t>(row) * columns_ + column];
    }

private:
    void control(char final_byte, const std::string& parameters) {
        std::vector<int> values;
        size_t start = 0;
        if (!parameters.empty() && parameters[0] == '?') return;  // private modes
        while (start <= parameters.size()) {
            size_t end = parameters.find(';', start);
            if (end == std::string::npos) end = parameters.size();
            values.push_back(end > start ? std::stoi(parameters.substr(start, end - start)) : 0);
            start = end + 1;
        }
        if (final_byte == 'H') {
            row_ = std::max(values[0], 1) - 1;
            column_ = (values.size() > 1 ? std::max(values[1], 1) : 1) - 1;
        } else if (final_byte == 'm') {
            for (size_t i = 0; i < values.size(); ++i) {
                if (values[i] == 0) ink_ = paper_ = Rgb{};
                if ((values[i] == 38 || values[i] == 48) && i + 4 < values.size() &&
                    values[i + 1] == 2) {
                    (values[i] == 38 ? ink_ : paper_) = {values[i + 2], values[i + 3],
                                                         values[i + 4]};
                    i += 4;
                }
            }
        }
    }
    int columns_, rows_;
    std::vector<ScreenCell> cells_;
    int row_ = 0, column_ = 0;
    Rgb ink_, paper_;
};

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
        HostSettings settings{DisplayKind::terminal, 1, "test"};
        settings.terminal_colours = TerminalColours::direct;
        settings.terminal_pixels = pixels;
        terminal = make_terminal_host(settings);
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
    text_cell(25, 80) = {'z', 0x0C};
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
    machine.palette[1] = {0x2A, 0, 0};
    ++machine.palette_writes;
    show();
    screen.feed(pty.take());
    EXPECT_EQ(screen.at(0, 10).upper(), red);
    EXPECT_EQ(screen.at(29, 49).upper(), red);
}

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A terminal that says no pixel size is taken to have 10x20-pixel cells: 100x30 cells hold
// 640x480 in the pixels of 29 rows, as 24 strips of one cell row, 18 columns from the left and
// two rows from the top. A changed pixel sends its strip only; the text mode is text.
TEST_F(TerminalFrames, SixelPicturesSendOnlyTheStripsThatChanged) {
    set_mode(ScreenMode::graphics_640x480);
    open_terminal(TerminalPixels::sixel);
    show();
    std::string first = pty.take();
    EXPECT_EQ(count_of(first, "\x1bP"), 24);
    EXPECT_NE(first.find("\x1b[3;19H\x1bP0;1;0q\"1;1;640;20"), std::string::npos);
    machine.pixels[100 * 640 + 5] = 14;
    show();
    std::string second = pty.take();
    EXPECT_EQ(count_of(second, "\x1bP"), 1);
    EXPECT_NE(second.find("\x1b[8;19H\x1bP"), std::string::npos);  // rows 100-119: strip 5
    show();
    EXPECT_EQ(count_of(pty.take(), "\x1bP"), 0);
    set_mode(ScreenMode::text_80x25);
    text_cell(1, 1) = {'A', 0x07};
    show();
    std::string text = pty.take();
    EXPECT_EQ(count_of(text, "\x1bP"), 0);
    EXPECT_NE(text.find("\x1b[2J"), std::string::npos);  // the picture cleared away
    screen.feed(text);
    EXPECT_EQ(screen.at(0, 0).glyph, "A");
}

// The programs end to end in a tmux server of their own.
class Tmux : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
        if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        new_server();
    }
    // A server of a socket of its own: one just killed may still be going away.
    void new_server() {
        socket = "hosts-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
    }
    void TearDown() override { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) { return run_tmux(socket, arguments); }

    // Runs vortelan in a 100x40 pane; its pid, exit status and the terminal's modes after it
    // land in files.
    void start(const std::string& options) {
        std::ofstream(dir / "run.sh")
            << "echo $$ > " << (dir / "pid") << "\nexec " << VORTELAN_BINARY
            << " --display=terminal --terminal-colours=24bit " << options << "\n";
        std::string script = "sh " + (dir / "run.sh").string() + "; echo $? > " +
                             (dir / "status").string() + "; stty -a > " + (dir / "stty").string() +
                             "; sleep 60";
        tmux("new-session -d -x 100 -y 40 '" + script + "'");
    }

    std::string wait_for_file(const std::string& name) {
        for (int attempt = 0; attempt < 150; ++attempt) {
            std::string text = read_whole_file(dir / name);
            if (!text.empty() && text.back() == '\n') return text;
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }

    ScreenModel capture() {
        ScreenModel model(100, 40);
        model.feed(tmux("capture-pane -p -e -t 0"));
        return model;
    }

    ScreenModel wait_for_grid() {
        ScreenModel model = capture();
        for (int attempt = 0; attempt < 100 && model.at(1, 0).upper() != blue; ++attempt) {
            std::this_thread::sleep_for(100ms);
            model = capture();
        }
        return model;
    }

    // Back in cooked mode with echo, on the normal screen with the cursor shown.
    void expect_terminal_restored() {
        std::string modes = " " + wait_for_file("stty");
        for (char& c : modes)
            if (c == '\n') c = ' ';
        for (const char* mode : {" icanon ", " echo ", " isig ", " icrnl ", " ixon "})
            EXPECT_NE(modes.find(mode), std::string::npos) << mode << " in " << modes;
        EXPECT_EQ(tmux("display -p -t 0 '#{alternate_on}#{cursor_flag}'"), "01\n");
    }

    static inline int sessions = 0;
    std::string socket;
    TempDir dir;
};

// 100x40 cells: the 4:3 picture is 100 columns by 38 rows, one blank row above and below.
TEST_F(Tmux, VortelanShowsTheGridAndEscEndsItWithTheTerminalRestored) {
    start("");
    ScreenModel screen = wait_for_grid();
    EXPECT_EQ(screen.at(1, 0).upper(), blue);  // cell 0
    EXPECT_EQ(screen.at(1, 3).upper(), blue);  // cell 1
    EXPECT_EQ(screen.at(0, 0).paper, black);
    EXPECT_EQ(screen.at(39, 0).paper, black);
    EXPECT_NE(screen.at(38, 0).upper(), black);   // the grid's last row of cells
    EXPECT_EQ(screen.at(20, 95).upper(), black);  // right of the grid

    tmux("send-keys -t 0 Escape");
    EXPECT_EQ(wait_for_file("status"), "0\n");
    expect_terminal_restored();
    std::string pane = tmux("capture-pane -p -t 0");
    EXPECT_NE(pane.find("Eratosthenes"), std::string::npos) << pane;
}

// Ctrl-C in raw mode and the signals end the run as the signal would, with the terminal back.
TEST_F(Tmux, InterruptsAndSignalsRestoreTheTerminal) {
    struct Case {
        const char* how;
        int signal;  // 0: Ctrl-C typed
        const char* status;
    };
    for (const Case& c : {Case{"Ctrl-C", 0, "130\n"}, Case{"SIGTERM", SIGTERM, "143\n"},
                          Case{"SIGHUP", SIGHUP, "129\n"}}) {
        SCOPED_TRACE(c.how);
        tmux("kill-server");
        new_server();
        std::filesystem::remove(dir / "status");
        std::filesystem::remove(dir / "stty");
        std::filesystem::remove(dir / "pid");
        start("");
        ASSERT_EQ(wait_for_grid().at(1, 0).upper(), blue);
        if (c.signal == 0)
            tmux("send-keys -t 0 C-c");
        else
            kill(std::stoi(wait_for_file("pid")), c.signal);
        EXPECT_EQ(wait_for_file("status"), c.status);
        expect_terminal_restored();
    }
}

}  // namespace
