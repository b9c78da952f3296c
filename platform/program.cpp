#include "platform/program.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/files.h"
#include "platform/host/host.h"
#include "platform/host/recording.h"
#include "platform/host/snapshot.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/random.h"
#include "platform/service.h"
#include "platform/settings_folder.h"

#ifndef PROJECT_VERSION
#define PROJECT_VERSION "0"
#endif

namespace {

std::string error_report;
volatile std::sig_atomic_t pending_signal = 0;
size_t next_scripted_key = 0;

void on_signal(int signal) { pending_signal = signal; }

void catch_signals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, on_signal);
}

// Whether a window could be shown without taking over the console: an X or Wayland session, or
// a video driver the user names.
bool graphical_session() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The default falls back silently: window, else terminal, else none.
std::unique_ptr<Host> choose_host(const HostSettings& settings) {
    switch (settings.display) {
        case DisplayKind::window:
        case DisplayKind::fullscreen: return make_window_host(settings);
        case DisplayKind::terminal: return make_terminal_host(settings);
        case DisplayKind::none: return make_headless_host();
        case DisplayKind::automatic: break;
    }
    if (graphical_session())
        if (auto window = make_window_host(settings)) return window;
    if (isatty(STDOUT_FILENO))
        if (auto terminal = make_terminal_host(settings)) return terminal;
    return make_headless_host();
}

void print_help(const ProgramInfo& info) {
    std::printf(
        "Usage: %s [HOST OPTIONS] [--] %s\n%s\n\n"
        "Host options:\n"
        "  --display=window|fullscreen|terminal|none  how the screen is shown\n"
        "                        (default: a window when a display can be opened, else the\n"
        "                        terminal when output is a terminal, else none)\n"
        "  --scale=N             window size as a multiple of 640x480\n"
        "  --clock=real|virtual  real time (default) or deterministic time for tests\n"
        "  --time=HH:MM:SS.hh    time of day at start for the virtual clock\n"
        "  --keys=TICK:KEY,...   scripted keys; KEY is a character or Space, Esc, Enter,\n"
        "                        Comma, Up, Down, Left, Right\n"
        "  --run-ticks=T         end after T clock ticks (18.2 a second)\n"
        "  --snapshot=FILE.png   write the screen as PNG when the program ends\n"
        "  --text-dump=FILE      write the text grid as UTF-8 when the program ends\n"
        "  --record=FILE.gif     record one frame per tick\n"
        "  --speed=X             run the real clock X times as fast (0.1 to 100)\n"
        "  --window-id=ID, -window-id ID, -root\n"
        "                        screen-saver mode: draw into the X window ID (or the\n"
        "                        root window, or the window in XSCREENSAVER_WINDOW);\n"
        "                        any key or mouse button ends the program\n"
        "  --help, --version     this text; the version\n",
        info.name, info.usage, info.summary);
    if (info.settings_file)
        std::printf(
            "  --settings=DIR        keep %s in DIR and run there; DIR is created if\n"
            "                        needed and seeded with the installed %s when it\n"
            "                        has none (an existing one is never replaced). File\n"
            "                        names on the command line still mean the start folder.\n"
            "                        Default: the current folder when it holds %s,\n"
            "                        else, when installed, $XDG_CONFIG_HOME/%s\n"
            "                        (~/.config/%s when XDG_CONFIG_HOME is unset)\n",
            info.settings_file, info.settings_file, info.settings_file, info.name, info.name);
    std::printf(
        "\nWindow keys (never passed to the program):\n"
        "  Alt+Enter, F11        toggle fullscreen\n"
        "  F12                   save the screen as PNG in $XDG_PICTURES_DIR (else the\n"
        "                        current folder), named after the program and the time\n"
        "  F9                    freeze the machine (clock and keys stop); F9 resumes\n"
        "  F7, F8                halve, double the real clock's speed (0.1 to 100)\n"
        "Closing the window ends the program.\n"
        "Exit status: 0 normal end, 1 error stop, 2 bad host option.\n");
}

bool write_text_dump(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : text_grid_lines()) out << line << '\n';
    out.close();
    return !out.fail();
}

// The text screen a program leaves behind, as a DOS prompt would show it.
void print_text_screen() {
    if (machine.mode != ScreenMode::text_80x25) return;
    std::vector<std::string> lines = text_grid_lines();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int finish_run(const ProgramInfo& info, int status) {
    const HostOptions& options = host_options();
    // A file asked for that could not be written fails an otherwise normal run.
    auto report_unwritten = [&](const std::string& path) {
        std::fprintf(stderr, "%s: cannot write %s\n", info.name, path.c_str());
        if (status == 0) status = 1;
    };
    if (!options.snapshot.empty() && !write_snapshot(options.snapshot))
        report_unwritten(options.snapshot);
    if (!options.text_dump.empty() && !write_text_dump(options.text_dump))
        report_unwritten(options.text_dump);
    if (!finish_recording(ticks_since_start())) report_unwritten(options.record);
    host().close();
    close_all_files();
    print_text_screen();
    if (!error_report.empty()) std::fprintf(stderr, "%s: %s\n", info.name, error_report.c_str());
    return status;
}

}  // namespace

void reset_machine() {
    machine = Machine{};
    set_mode(ScreenMode::text_80x25);
    clear_key_buffer();
    reset_random();
    error_report.clear();
    next_scripted_key = 0;
}

std::string_view last_error_report() { return error_report; }

std::string_view error_text(PlatformError error) {
    switch (error) {
        case PlatformError::file_not_found: return "File not found";
        case PlatformError::path_not_found: return "Path not found";
        case PlatformError::input_past_end: return "Input past end of file";
        case PlatformError::illegal_function_call: return "Illegal function call";
        case PlatformError::subscript_out_of_range: return "Subscript out of range";
        case PlatformError::out_of_memory: return "Out of memory";
        case PlatformError::disk_full: return "Disk full";
    }
    return "Illegal function call";
}

std::string command_argument() {
    std::string tail;
    for (const std::string& part : host_options().tail) {
        if (!tail.empty()) tail += ' ';
        tail += part;
    }
    size_t start = tail.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    tail.erase(0, start);
    size_t line_end = tail.find_first_of("\r\n");
    if (line_end != std::string::npos) tail.erase(line_end);
    for (char& c : tail)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return tail;
}

void end_program() { throw ProgramEnd{0}; }

void error_stop(PlatformError error, std::string_view what) {
    error_report = std::string(error_text(error));
    if (!what.empty()) error_report += ": " + std::string(what);
    throw ProgramEnd{1};
}

void switch_off(int status) { throw ProgramEnd{status}; }

void end_on_signal() {
    if (pending_signal != 0) switch_off(128 + pending_signal);
}

void service_point() {
    end_on_signal();
    const HostOptions& options = host_options();
    int64_t now = ticks_since_start();
    record_screen(now);
    while (next_scripted_key < options.keys.size() && options.keys[next_scripted_key].tick <= now) {
        push_key(options.keys[next_scripted_key].ascii, options.keys[next_scripted_key].scan);
        ++next_scripted_key;
    }
    if (options.run_ticks && now >= *options.run_ticks) switch_off();
    host().pump_input();
    host().present(false);
}

int run_program(int argc, char** argv, const ProgramInfo& info) {
    HostOptions options;
    std::string error = parse_host_options(argc, argv, options);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", info.name,
                     error.c_str(), info.name);
        return 2;
    }
    if (options.help) {
        print_help(info);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", info.name, PROJECT_VERSION);
        return 0;
    }
    error = settle_saver_window(options, std::getenv("XSCREENSAVER_WINDOW"));
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", info.name,
                     error.c_str(), info.name);
        return 2;
    }
    set_host_options(options);
    // Screenshots fall back to the folder the program was started in.
    std::string screenshot_folder = pictures_folder();
    if (int status = enter_settings_folder(info, options)) return status;
    reset_machine();
    HostSettings settings{options.display, options.scale, info.name,
                          options.saver == SaverTarget::root, options.window_id,
                          screenshot_folder};
    // Signals are caught before a host takes the terminal, so none can leave it raw.
    catch_signals();
    std::unique_ptr<Host> chosen = choose_host(settings);
    if (!chosen) {
        std::fprintf(stderr, "%s: cannot open the %s display\n", info.name,
                     options.display == DisplayKind::terminal ? "terminal" : "window");
        return 1;
    }
    set_host(std::move(chosen));
    start_clock(options.virtual_clock, options.start_seconds, options.speed);
    int status = 0;
    try {
        info.entry();
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    status = finish_run(info, status);
    set_host(nullptr);
    if (status > 128) {
        // Ended by a signal: re-raise it after clean-up, as shells expect.
        std::signal(status - 128, SIG_DFL);
        std::raise(status - 128);
    }
    return status;
}
