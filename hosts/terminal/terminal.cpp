// The terminal host: graphics as character blocks in as many colours as the terminal shows, or as
// sixel pixels where it shows them; the text mode as real text. Only what changed is sent. Raw
// keyboard input; under the saver's rules any key or mouse input ends the program. The terminal's
// title shows what the window's would. The terminal's modes, cursor, mouse, colours, screen and
// title are given back at every end, and while the program is stopped (SIGTSTP).
#include "hosts/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "hosts/host_title.h"
#include "hosts/terminal/terminal_caps.h"
#include "hosts/terminal/terminal_colour.h"
#include "hosts/terminal/terminal_grid.h"
#include "hosts/terminal/terminal_keys.h"
#include "hosts/terminal/terminal_kitty.h"
#include "hosts/terminal/terminal_picture.h"
#include "hosts/terminal/terminal_sixel.h"
#include "hosts/terminal/terminal_suspend.h"
#include "platform/changes.h"
#include "platform/machine.h"
#include "platform/picture.h"
#include "platform/program.h"
#include "platform/utf8.h"

namespace {

constexpr auto terminal_frame_interval = std::chrono::milliseconds(40);
// How long the rest of an escape sequence may take to arrive before an Esc counts as lone.
constexpr int escape_wait_ms = 25;
// How long a terminal may take to answer the device attributes query; one that does not
// answer costs this once, at start.
constexpr int query_wait_ms = 250;
// How often a write the terminal does not take looks whether a signal is to end the run.
constexpr int signal_check_ms = 50;
// How long the terminal may take nothing of the sequence that gives it back, at the end, before
// it is taken to be stalled.
constexpr auto leave_patience = std::chrono::milliseconds(250);
// The most bytes one read of the keyboard takes.
constexpr size_t read_size = 4096;

// The alternate screen; hidden cursor, no line wrap, a clear screen; and all of it back.
constexpr const char* alternate_screen_sequence = "\x1b[?1049h";
constexpr const char* screen_modes_sequence = "\x1b[?25l\x1b[?7l\x1b[2J";
constexpr const char* leave_sequence = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// The terminal's title pushed on its stack of titles, and popped back; a terminal without the
// stack ignores both.
constexpr const char* push_title_sequence = "\x1b[22;0t";
constexpr const char* pop_title_sequence = "\x1b[23;0t";
// A saver's mouse: buttons and every motion reported, in the SGR form; and off again.
constexpr const char* mouse_on_sequence = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr const char* mouse_off_sequence = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

// A descriptor of its own for the terminal on standard output, non-blocking, so that a write
// the terminal does not take can end on a signal or a deadline; standard output itself, shared
// with the shell, keeps its flags. Standard output (blocking) when the terminal cannot be
// opened again.
int open_own_output() {
    const char* name = ttyname(STDOUT_FILENO);
    int fd = name ? ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    return fd >= 0 ? fd : STDOUT_FILENO;
}

bool is_terminal_of(int fd, const struct stat& terminal) {
    struct stat status {};
    return isatty(fd) && fstat(fd, &status) == 0 && status.st_rdev == terminal.st_rdev;
}

// A terminal that takes nothing while the program ends is not reading: what the end still
// prints on it (the text screen, messages) goes nowhere instead of waiting for ever.
void silence_stalled_terminal() {
    struct stat terminal {};
    if (fstat(STDOUT_FILENO, &terminal) != 0) return;
    int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return;
    for (int fd : {STDOUT_FILENO, STDERR_FILENO})
        if (is_terminal_of(fd, terminal)) dup2(nowhere, fd);
    ::close(nowhere);
}

// The xterm sequence that sets the title, its text without control characters (nor, where the
// terminal is not UTF-8, bytes beyond ASCII).
std::string title_sequence(const std::string& text, bool utf8) {
    std::string out = "\x1b]2;";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        out += byte < 0x20 || byte == 0x7f || (byte >= 0x80 && !utf8) ? '?' : c;
    }
    return out + "\x1b\\";
}

// The terminal's modes for raw input. Where the program may stop, the terminal's own suspend
// character (stty susp, usually Ctrl-Z) stops it through the system as SIGTSTP does; Ctrl-C and
// every other character are read as keys.
termios raw_modes(const termios& saved, bool suspend_character) {
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (suspend_character) {
        // NOFLSH: the suspend character must not throw away a frame half sent.
        raw.c_lflag |= ISIG | NOFLSH;
        raw.c_cc[VINTR] = _POSIX_VDISABLE;
        raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    }
    return raw;
}

void append_cursor_move(std::string& out, int row, int column) {
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

class TerminalHost final : public TitledHost {
public:
    ~TerminalHost() override { close(); }

    void open(const HostSettings& settings) {
        TerminalFacts facts = read_terminal_facts();
        caps.colours = choose_colours(facts, settings.terminal_colours);
        caps.utf8 = locale_is_utf8(facts);
        caps.pixels = settings.terminal_pixels;
        saver = settings.saver;
        titled = terminal_has_title(facts);
        bool kitty_query = may_ask_for_kitty_graphics(facts);
        title = HostTitle(settings.program_name);
        bool may_stop = catch_suspend_signals();
        // A saver ends on every key, the suspend character too.
        suspend_character = may_stop && !saver;
        input_open = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_modes) == 0;
        output = open_own_output();
        struct stat terminal {};
        covers_errors =
            fstat(STDOUT_FILENO, &terminal) == 0 && is_terminal_of(STDERR_FILENO, terminal);
        take_terminal();
        decoder = TerminalKeyDecoder(caps.utf8);
        if (caps.pixels == TerminalPixels::automatic) caps.pixels = ask_for_pixels(kitty_query);
        active = true;
    }

    Steady::duration frame_interval() const override { return terminal_frame_interval; }

    void show() override {
        answer_suspend_signals();
        measure_size();
        draw_frame();
    }

    // Sleeps on standard input until it has bytes or until; a resize, and the terminal taken
    // again after a stop, are reported as a redraw.
    bool wait_input(Steady::time_point until, std::vector<HostEvent>& events) override {
        if (answer_suspend_signals()) {
            events.push_back({HostEventKind::redraw, {}});
            return true;
        }
        if (Steady::now() - last_measured >= terminal_frame_interval && measure_size())
            events.push_back({HostEventKind::redraw, {}});
        // Keys typed while the terminal was asked for its attributes are read already.
        if (!pending.empty()) {
            read_keys(events);
            return true;
        }
        // A notice leaves the title when its time is up, however long the program waits.
        until = title.wake_by(until);
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(until - Steady::now());
        timespec timeout{0, 0};
        if (wait.count() > 0)
            timeout = {static_cast<time_t>(wait.count() / 1000000000),
                       static_cast<long>(wait.count() % 1000000000)};
        // A descriptor of -1 is passed over.
        pollfd ready_fds[] = {{input_open ? STDIN_FILENO : -1, POLLIN, 0},
                              {suspend_wake_fd(), POLLIN, 0}};
        int ready = ppoll(ready_fds, 2, &timeout, nullptr);
        if (title.expire(Steady::now())) show_title();
        if (ready == 0) return false;
        if (answer_suspend_signals())
            events.push_back({HostEventKind::redraw, {}});
        else
            read_keys(events);  // input, or a signal for the next service point
        return true;
    }

    bool draws_over_messages() const override { return covers_errors; }

    void beep() override { send("\a"); }

    // Keys come only from a terminal on standard input, and only while it is there.
    bool delivers_keys() const override { return input_open; }

    void close() override {
        if (!active) return;
        active = false;
        if (!give_back_terminal()) silence_stalled_terminal();
        release_suspend_signals();
        if (output != STDOUT_FILENO) ::close(output);
        output = STDOUT_FILENO;
    }

private:
    // Raw input, the alternate screen (unless it is held already), the title pushed and set. The
    // picture is drawn whole at the next show.
    void take_terminal() {
        termios raw = raw_modes(saved_modes, suspend_character);
        if (input_open) modes_saved = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        std::string enter = held ? "" : alternate_screen_sequence;
        enter += screen_modes_sequence;
        if (saver) enter += mouse_on_sequence;
        if (titled && !held) enter += push_title_sequence;
        held = true;
        send(enter);
        show_title();
        repaint_all = true;
    }

    // The terminal as it was before: modes, screen, cursor, mouse and title. False when the
    // terminal took none of it in a quarter of a second.
    bool give_back_terminal() {
        // A frame cut off inside a sequence is cancelled (CAN) so that what follows is read.
        std::string leave = std::string(cut_short ? "\x18" : "");
        // The kitty image leaves the terminal's memory too; a picture taken again is sent whole.
        if (kitty_shown) append_kitty_delete(leave);
        kitty_shown = false;
        leave += std::string(saver ? mouse_off_sequence : "") + leave_sequence +
                 (titled ? pop_title_sequence : "");
        held = false;
        bool sent = send(leave, Steady::now() + leave_patience);
        cut_short = !sent;
        if (modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
        return sent;
    }

    // On SIGTSTP gives the terminal back and stops; once continued (or on a SIGCONT alone,
    // after a SIGSTOP) takes it again. True when it was taken again.
    bool answer_suspend_signals() {
        SuspendRequest request = take_suspend_request();
        if (request == SuspendRequest::none) return false;
        if (request == SuspendRequest::stop) {
            give_back_terminal();
            stop_until_continued();
            take_suspend_request();  // the SIGCONT that continued it
        }
        take_terminal();
        return true;
    }

    void show_title() override {
        if (titled && held) send(title_sequence(title.text(), caps.utf8));
    }

    // Sends bytes to the terminal. Gives up when a signal is to end or stop the run or, with a
    // deadline, when the terminal has not taken them by then; false when not all were sent.
    bool send(const std::string& bytes, std::optional<Steady::time_point> deadline = {}) {
        size_t done = 0;
        while (done < bytes.size() && (deadline || !(signal_pending() || stop_pending()))) {
            ssize_t written = ::write(output, bytes.data() + done, bytes.size() - done);
            if (written > 0) {
                done += static_cast<size_t>(written);
                continue;
            }
            bool again = written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            if (written < 0 && errno == EINTR) continue;
            if (!again || !wait_writable(deadline)) break;
        }
        cut_short = cut_short || done < bytes.size();
        return done == bytes.size();
    }

    // Waits a moment for the terminal to take more; false once the deadline has passed.
    bool wait_writable(std::optional<Steady::time_point> deadline) const {
        int wait_ms = signal_check_ms;
        if (deadline) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Steady::now());
            if (left.count() <= 0) return false;
            wait_ms = std::min(wait_ms, static_cast<int>(left.count()) + 1);
        }
        pollfd terminal{output, POLLOUT, 0};
        poll(&terminal, 1, wait_ms);
        return true;
    }

    // The terminal's size now; true when it differs from the size last drawn.
    bool measure_size() {
        last_measured = Steady::now();
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            columns = size.ws_col;
            rows = size.ws_row;
            // A terminal that does not say its pixel size is taken to have 10x20 cells.
            cell_width = size.ws_xpixel ? size.ws_xpixel / columns : 10;
            cell_height = size.ws_ypixel ? size.ws_ypixel / rows : 20;
        }
        if (columns == 0 || rows == 0) columns = 80, rows = 25;
        return size_changed();
    }

    // Whether the cells or their pixels differ from those last drawn: a terminal may say its
    // pixel size only after its first size, and the pictures are placed by it.
    bool size_changed() const {
        return columns != shown.columns || rows != shown.rows || cell_width != shown_cell_width ||
               cell_height != shown_cell_height;
    }

    void read_keys(std::vector<HostEvent>& events) {
        if (!input_open) return;
        if (!read_available(0) && pending.empty()) return;
        TerminalKeys keys = decode_pending(false);
        // An Esc or a sequence cut off at the end: give the rest a moment to come.
        auto deadline = Steady::now() + std::chrono::milliseconds(escape_wait_ms);
        while (!keys.interrupt && decoder.kept() > 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
            bool came = left.count() > 0 && read_available(static_cast<int>(left.count()));
            TerminalKeys more = decode_pending(!came);
            keys.keys.insert(keys.keys.end(), more.keys.begin(), more.keys.end());
            keys.requests.insert(keys.requests.end(), more.requests.begin(), more.requests.end());
            keys.interrupt = more.interrupt;
            keys.other_input = keys.other_input || more.other_input;
            if (!came) break;
        }
        // A saver ends on whatever the user did; none of it reaches the program.
        if (saver) {
            if (keys.any()) events.push_back({HostEventKind::quit, {}});
            return;
        }
        for (PcKey key : keys.keys) events.push_back({HostEventKind::key, key});
        for (HostEventKind request : keys.requests) {
            events.push_back({request, {}});
            // The screenshot's path is printed on standard error, on this terminal: the picture
            // is drawn again over it, whole.
            if (request == HostEventKind::screenshot) {
                events.push_back({HostEventKind::redraw, {}});
                repaint_all = true;
            }
        }
        if (keys.interrupt) events.push_back({HostEventKind::interrupt, {}});
    }

    // The keys of the bytes read so far. The buffer keeps its room, so that a flood of input
    // is read into the same memory again and again.
    TerminalKeys decode_pending(bool input_at_rest) {
        TerminalKeys keys = decoder.decode(pending, input_at_rest);
        pending.clear();
        return keys;
    }

    // Reads what standard input has, waiting for it at most wait_ms; false when nothing came.
    bool read_available(int wait_ms) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, wait_ms) <= 0) return false;
        char bytes[read_size];
        ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) {
            // The terminal has gone: no more input can come.
            if (count == 0 || errno != EINTR) input_open = false;
            return false;
        }
        pending.append(bytes, static_cast<size_t>(count));
        return true;
    }

    // Asks the terminal whether it shows kitty graphics (where kitty_query allows) and for its
    // device attributes, and waits a moment for the attributes: a terminal answers in order,
    // and one that does not know the kitty query passes over it, so the attributes come last.
    // Bytes around the answers are keys typed meanwhile. Kitty graphics before sixel: only what
    // changed is sent, compressed, and the colours are exact.
    TerminalPixels ask_for_pixels(bool kitty_query) {
        if (!input_open) return TerminalPixels::blocks;
        send(std::string(kitty_query ? kitty_graphics_query : "") + "\x1b[c");
        auto deadline = Steady::now() + std::chrono::milliseconds(query_wait_ms);
        size_t reply = std::string::npos;
        while (reply == std::string::npos) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
            if (left.count() <= 0 || !read_available(static_cast<int>(left.count()))) break;
            reply = find_attributes_reply(pending);
        }
        if (reply == std::string::npos) return TerminalPixels::blocks;
        size_t end = pending.find('c', reply) + 1;
        bool sixel = attributes_list_sixel(pending.substr(reply, end - reply));
        pending.erase(reply, end - reply);
        std::string_view kitty =
            find_kitty_graphics_reply(std::string_view(pending).substr(0, reply));
        bool kitty_graphics = kitty_graphics_accepted(kitty);
        if (!kitty.empty())
            pending.erase(static_cast<size_t>(kitty.data() - pending.data()), kitty.size());
        if (kitty_graphics) return TerminalPixels::kitty;
        return sixel ? TerminalPixels::sixel : TerminalPixels::blocks;
    }

    // Only the rows of cells that show rows the record of changes marks are drawn again (all of
    // them after a mode switch or a palette change), and nothing at all when nothing is marked;
    // the screen is cleared and drawn whole after a resize and whenever it lost the picture.
    void draw_frame() {
        bool pixels =
            (caps.pixels == TerminalPixels::sixel || caps.pixels == TerminalPixels::kitty) &&
            machine.mode != ScreenMode::text_80x25;
        bool lost = size_changed() || pixels != showing_pixels || repaint_all;
        if (!lost && !anything_changed(seen)) return;
        std::string out;
        // Text drawn where a picture was, or the other way round, starts from a clear screen.
        if (lost) {
            repaint_all = false;
            shown = Grid();
            shown_cell_width = cell_width;
            shown_cell_height = cell_height;
            picture.forget();
            if (kitty_shown) append_kitty_delete(out);
            kitty_shown = false;
            out += "\x1b[0m\x1b[2J";
        }
        showing_pixels = pixels;
        // The cells under a picture are blank from when it was placed on to when it is lost.
        if (!pixels || lost) draw_cells(lost || mode_changed(seen) || palette_changed(seen), out);
        if (pixels) send_picture_changes(out);
        send(out);
        end_look(seen);
    }

    // The cells of the screen, all of them or those of the rows the record of changes marks.
    void draw_cells(bool all_cells, std::string& out) {
        bool pixels = showing_pixels;
        Grid wanted = all_cells ? Grid(columns, rows) : shown;
        const ChangeCursor* unchanged_since = all_cells ? nullptr : &seen;
        if (machine.mode == ScreenMode::text_80x25)
            draw_text_cells(wanted, caps, unchanged_since);
        else if (!pixels)
            draw_graphics_cells(wanted, caps, unchanged_since);
        else
            std::fill(wanted.cells.begin(), wanted.cells.end(),
                      Cell{U' ', terminal_colour(0, caps.colours), 0});
        bool blocks = machine.mode != ScreenMode::text_80x25 && caps.utf8 &&
                      caps.colours != TerminalColours::mono;
        send_changes(wanted, out, blocks);
        shown = std::move(wanted);
    }

    // Cursor moves only where unchanged cells are skipped, colours only where they change; a
    // block picture's cell may be sent with ink and paper swapped where that keeps a colour.
    void send_changes(const Grid& wanted, std::string& out, bool blocks) const {
        bool all = shown.cells.empty();
        std::optional<uint32_t> ink, paper;
        for (int row = 0; row < wanted.rows; ++row) {
            int next_column = -1;
            for (int column = 0; column < wanted.columns; ++column) {
                size_t i = static_cast<size_t>(row) * wanted.columns + column;
                if (!all && shown.cells[i] == wanted.cells[i]) continue;
                Cell cell = wanted.cells[i];
                // What a cell needs set: the full block shows no paper, the space no ink.
                auto changes = [&](const Cell& c) {
                    return (c.glyph != U'\u2588' && paper != c.paper) +
                           (c.glyph != U' ' && ink != c.ink);
                };
                char32_t swapped = blocks ? swapped_block(cell.glyph) : 0;
                if (swapped && changes({swapped, cell.paper, cell.ink}) < changes(cell))
                    cell = {swapped, cell.paper, cell.ink};
                if (column != next_column) append_cursor_move(out, row, column);
                bool new_paper = cell.glyph != U'\u2588' && paper != cell.paper;
                bool new_ink = cell.glyph != U' ' && ink != cell.ink;
                if (new_ink) ink = cell.ink;
                if (new_paper) paper = cell.paper;
                append_colours(out, new_ink ? ink : std::nullopt, new_paper ? paper : std::nullopt,
                               caps.colours);
                if (caps.utf8)
                    append_utf8(out, cell.glyph);
                else
                    out += static_cast<char>(cell.glyph);
                next_column = column + 1;
            }
        }
    }

    // The picture at 4:3 in the pixels of all rows but the last (a sixel image that reaches the
    // last row would scroll the screen), centred on cell boundaries; in each row of cells the
    // runs of cells that changed are sent: in sixel in as few images as pay, transparent
    // between them, in kitty graphics each written over the one image, which is sent whole
    // when it is new.
    void send_picture_changes(std::string& out) {
        int area_width = columns * cell_width, area_height = (rows - 1) * cell_height;
        // Whole multiples of 640x480 where they fit, so that every pixel is as wide as the next.
        int scale = std::min(area_width / four_three_width, area_height / four_three_height);
        int width =
            scale > 0 ? four_three_width * scale : std::min(area_width, area_height * 4 / 3);
        int height = width * 3 / 4;
        if (width < 4 || height < 3) return;
        picture.update(width, height, cell_width, cell_height, seen, changed_parts);
        int left = (columns - (width + cell_width - 1) / cell_width) / 2;
        int top = (rows - 1 - (height + cell_height - 1) / cell_height) / 2;
        if (caps.pixels == TerminalPixels::kitty) {
            send_kitty_changes(out, width, height, top, left);
            return;
        }
        for (std::span<const PixelRect> rest = changed_parts; !rest.empty();) {
            std::span<const PixelRect> image = rest.first(parts_of_one_image(rest));
            PixelRect cover = covering_rect(image);
            append_cursor_move(out, top + cover.y / cell_height, left + cover.x / cell_width);
            append_sixel(out, picture.source(), image);
            rest = rest.subspan(image.size());
        }
    }

    // The image whole where the terminal has none of this size, else the parts that changed.
    void send_kitty_changes(std::string& out, int width, int height, int top, int left) {
        if (!kitty_shown || width != kitty_width || height != kitty_height) {
            append_cursor_move(out, top, left);
            kitty.append_whole(out, picture.source(), width, height);
            kitty_shown = true;
            kitty_width = width;
            kitty_height = height;
            return;
        }
        for (const PixelRect& part : changed_parts) kitty.append_patch(out, picture.source(), part);
    }

    bool active = false;
    bool saver = false;              // the saver's rules: any key or mouse input ends the run
    bool titled = false;             // the terminal has a title to set
    bool held = false;               // the terminal is in the host's screen and modes
    bool suspend_character = false;  // the terminal's suspend character stops the program
    bool covers_errors = false;      // standard error goes to the terminal drawn on
    bool input_open = false;
    bool modes_saved = false;
    termios saved_modes{};
    int output = STDOUT_FILENO;
    bool cut_short = false;  // a write ended before all of it was sent
    // Bytes read and not yet decoded: the device attributes reply is looked for here at start.
    std::string pending;
    TerminalKeyDecoder decoder;
    TerminalCaps caps;
    Grid shown;
    ChangeCursor seen;  // the record of changes as the frame shown was drawn
    bool showing_pixels = false;
    bool repaint_all = false;
    TerminalPicture picture;  // the screen as pixels, for sixel and kitty graphics alike
    std::vector<PixelRect> changed_parts;
    KittyImage kitty;
    bool kitty_shown = false;  // the terminal keeps the kitty image, of this size
    int kitty_width = 0;
    int kitty_height = 0;
    int columns = 0;
    int rows = 0;
    int cell_width = 10;
    int cell_height = 20;
    int shown_cell_width = 0;  // the cells' pixels when the screen was last drawn whole
    int shown_cell_height = 0;
    Steady::time_point last_measured{};
};

}  // namespace

HostOpening make_terminal_host(const HostSettings& settings) {
    if (!isatty(STDOUT_FILENO))
        return {nullptr, "cannot open the terminal display: standard output is not a terminal"};
    auto host = std::make_unique<TerminalHost>();
    host->open(settings);
    return {std::move(host), {}};
}
