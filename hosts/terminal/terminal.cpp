// The terminal host: graphics as 24-bit colour upper-half blocks scaled to fit with the 4:3
// picture kept, the text mode as real text; only changed cells are sent. Raw keyboard input.
// The terminal's modes, cursor, colours and screen are given back at every end.
#include "hosts/terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_keys.h"
#include "platform/cp866.h"
#include "platform/machine.h"
#include "platform/numbers.h"
#include "platform/picture.h"
#include "platform/utf8.h"

namespace {

constexpr auto terminal_frame_interval = std::chrono::milliseconds(40);
// How long the rest of an escape sequence may take to arrive before an Esc counts as lone.
constexpr int escape_wait_ms = 25;
constexpr char32_t upper_half_block = U'\u2580';

// Alternate screen, hidden cursor, no line wrap; and back.
constexpr const char* enter_sequence = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[2J";
constexpr const char* leave_sequence = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

struct Cell {
    char32_t glyph = U' ';
    uint32_t ink = 0;
    uint32_t paper = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Grid {
    int columns = 0;
    int rows = 0;
    std::vector<Cell> cells;
    Cell& at(int row, int column) { return cells[static_cast<size_t>(row) * columns + column]; }
};

void write_all(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<size_t>(written);
    }
}

void append_colour(std::string& out, int layer, uint32_t rgb) {
    out += "\x1b[" + std::to_string(layer) + ";2;" + std::to_string(rgb >> 16) + ";" +
           std::to_string(rgb >> 8 & 0xFF) + ";" + std::to_string(rgb & 0xFF) + "m";
}

// The largest 4:3 area of half-block pixels the grid holds (a cell is taken to be twice as tall
// as wide), in columns and in cell rows.
void fit_picture(int columns, int rows, int& used_columns, int& used_rows) {
    if (columns * 3 <= rows * 2 * 4) {
        used_columns = columns;
        used_rows = static_cast<int>(round_even(columns * 3 / 8.0));
    } else {
        used_rows = rows;
        used_columns = static_cast<int>(round_even(rows * 2 * 4 / 3.0));
    }
    used_columns = std::max(1, std::min(used_columns, columns));
    used_rows = std::max(1, std::min(used_rows, rows));
}

// Each cell shows two pixels, the nearest framebuffer pixels to their centres.
void draw_graphics(Grid& grid) {
    uint32_t colours[256];
    for (int index = 0; index < 256; ++index) colours[index] = palette_rgb(index);
    int used_columns = 0, used_rows = 0;
    fit_picture(grid.columns, grid.rows, used_columns, used_rows);
    int left = (grid.columns - used_columns) / 2;
    int top = (grid.rows - used_rows) / 2;
    int half_rows = used_rows * 2;
    auto pixel = [&](int x, int half_row) {
        int source_x = (2 * x + 1) * machine.width / (2 * used_columns);
        int source_y = (2 * half_row + 1) * machine.height / (2 * half_rows);
        return colours[machine.pixels[static_cast<size_t>(source_y) * machine.width + source_x]];
    };
    for (int row = 0; row < used_rows; ++row) {
        for (int x = 0; x < used_columns; ++x) {
            uint32_t upper = pixel(x, 2 * row);
            uint32_t lower = pixel(x, 2 * row + 1);
            Cell& cell = grid.at(top + row, left + x);
            cell = upper == lower ? Cell{U' ', lower, lower} : Cell{upper_half_block, upper, lower};
        }
    }
}

void draw_text(Grid& grid) {
    int rows = std::min(grid.rows, machine.text_rows);
    int columns = std::min(grid.columns, machine.text_columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const TextCell& source = text_cell(row + 1, column + 1);
            char32_t glyph = cp866_to_unicode(source.character);
            if (glyph < 0x20 || glyph == 0x7F) glyph = U' ';
            uint32_t paper = palette_rgb(background_of(source.attribute));
            uint32_t ink = glyph == U' ' ? paper : palette_rgb(foreground_of(source.attribute));
            grid.at(row, column) = {glyph, ink, paper};
        }
    }
}

class TerminalHost final : public Host {
public:
    ~TerminalHost() override { close(); }

    void open() {
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_modes) == 0) {
            termios raw = saved_modes;
            raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
            raw.c_cflag |= CS8;
            raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
            raw.c_cc[VMIN] = 0;
            raw.c_cc[VTIME] = 0;
            modes_saved = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
            input_open = true;
        }
        write_all(enter_sequence);
        active = true;
    }

    Steady::duration frame_interval() const override { return terminal_frame_interval; }

    void show() override {
        measure_size();
        draw_frame();
    }

    // Sleeps on standard input until it has bytes or until; a resize is reported as a redraw.
    bool wait_input(Steady::time_point until, std::vector<HostEvent>& events) override {
        if (Steady::now() - last_measured >= terminal_frame_interval && measure_size())
            events.push_back({HostEventKind::redraw, {}});
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(until - Steady::now());
        timespec timeout{0, 0};
        if (wait.count() > 0)
            timeout = {static_cast<time_t>(wait.count() / 1000000000),
                       static_cast<long>(wait.count() % 1000000000)};
        pollfd input{STDIN_FILENO, POLLIN, 0};
        int ready = ppoll(&input, input_open ? 1 : 0, &timeout, nullptr);
        if (ready == 0) return false;
        read_keys(events);  // input, or a signal for the next service point
        return true;
    }

    void beep() override { write_all("\a"); }

    // Keys come only from a terminal on standard input, and only while it is there.
    bool delivers_keys() const override { return input_open; }

    void close() override {
        if (!active) return;
        active = false;
        write_all(leave_sequence);
        if (modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    }

private:
    // The terminal's size now; true when it differs from the size last drawn.
    bool measure_size() {
        last_measured = Steady::now();
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            columns = size.ws_col;
            rows = size.ws_row;
        }
        if (columns == 0 || rows == 0) columns = 80, rows = 25;
        return columns != shown.columns || rows != shown.rows;
    }

    void read_keys(std::vector<HostEvent>& events) {
        if (!input_open || !read_available(0)) return;
        // An Esc or a sequence cut off at the end: give the rest a moment to come.
        bool at_rest = false;
        TerminalKeys keys = translate_terminal_bytes(pending, at_rest);
        while (!keys.interrupt && keys.consumed < pending.size() && !at_rest) {
            at_rest = !read_available(escape_wait_ms);
            keys = translate_terminal_bytes(pending, at_rest);
        }
        pending.erase(0, keys.consumed);
        for (PcKey key : keys.keys) events.push_back({HostEventKind::key, key});
        if (keys.interrupt) events.push_back({HostEventKind::interrupt, {}});
    }

    // Reads what standard input has, waiting for it at most wait_ms; false when nothing came.
    bool read_available(int wait_ms) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, wait_ms) <= 0) return false;
        char bytes[256];
        ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) {
            // The terminal has gone: no more input can come.
            if (count == 0 || errno != EINTR) input_open = false;
            return false;
        }
        pending.append(bytes, static_cast<size_t>(count));
        return true;
    }

    void draw_frame() {
        Grid wanted{columns, rows, std::vector<Cell>(static_cast<size_t>(columns) * rows)};
        if (machine.mode == ScreenMode::text_80x25)
            draw_text(wanted);
        else
            draw_graphics(wanted);
        if (columns != shown.columns || rows != shown.rows) shown = Grid{columns, rows, {}};
        std::string out;
        send_changes(wanted, out);
        write_all(out);
        shown = std::move(wanted);
    }

    // Cursor moves only where unchanged cells are skipped, colours only where they change.
    void send_changes(const Grid& wanted, std::string& out) const {
        bool all = shown.cells.empty();
        std::optional<uint32_t> ink, paper;
        for (int row = 0; row < wanted.rows; ++row) {
            int next_column = -1;
            for (int column = 0; column < wanted.columns; ++column) {
                size_t i = static_cast<size_t>(row) * wanted.columns + column;
                const Cell& cell = wanted.cells[i];
                if (!all && shown.cells[i] == cell) continue;
                if (column != next_column)
                    out +=
                        "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
                if (paper != cell.paper) append_colour(out, 48, *(paper = cell.paper));
                if (cell.glyph != U' ' && ink != cell.ink)
                    append_colour(out, 38, *(ink = cell.ink));
                append_utf8(out, cell.glyph);
                next_column = column + 1;
            }
        }
    }

    bool active = false;
    bool input_open = false;
    bool modes_saved = false;
    termios saved_modes{};
    std::string pending;
    Grid shown;
    int columns = 0;
    int rows = 0;
    Steady::time_point last_measured{};
};

}  // namespace

std::unique_ptr<Host> make_terminal_host(const HostSettings&) {
    if (!isatty(STDOUT_FILENO)) return nullptr;
    auto host = std::make_unique<TerminalHost>();
    host->open();
    return host;
}
