#include "launcher/run_program.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "capture/recording.h"
#include "capture/snapshot.h"
#include "launcher/choose_host.h"
#include "launcher/outputs.h"
#include "launcher/start_hints.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/service_point.h"
#include "platform/settings_folder.h"
#include "platform/text.h"
#include "platform/utf8.h"

#ifndef PROJECT_VERSION
#define PROJECT_VERSION "0"
#endif

namespace {

void print_help(const ProgramInfo& info) {
    // A program without arguments has no "--" to separate them from the host options.
    bool takes_arguments = *info.usage != '\0';
    std::printf("Usage: %s [HOST OPTIONS]%s%s\n%s\n\n", info.name, takes_arguments ? " [--] " : "",
                info.usage, info.summary);
    if (info.keys) std::printf("Keys:\n%s\n", info.keys);
    std::printf(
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
        "  --record-size=4:3|native\n"
        "                        recorded frames at 640x480 as the window shows every\n"
        "                        mode (default), or at each mode's own resolution\n"
        "  --speed=X             run the real clock X times as fast (0.1 to 100)\n"
        "  --terminal-colours=24bit|256|16|mono\n"
        "                        colours sent to the terminal (default: what its\n"
        "                        terminfo entry and COLORTERM say)\n"
        "  --terminal-pixels=blocks|sixel\n"
        "                        graphics as character blocks or as sixel pixels\n"
        "                        (default: sixel when the terminal reports it)\n"
        "  -root, -window-id ID  screen-saver mode: draw into the root window (or the\n"
        "                        window in XSCREENSAVER_WINDOW), or the X window ID;\n"
        "                        any key or mouse button ends the program. Also with\n"
        "                        two dashes and as --window-id=ID; -fps shows the\n"
        "                        frames shown a second, -delay N is accepted and unused\n"
        "  -h, --help, --version this text; the version\n");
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
        "Closing the window ends the program. F7, F8, F9 and F12 work in the terminal too.\n"
        "Exit status: 0 normal end, 1 error stop, 2 bad host option.\n");
}

bool write_text_dump(const std::string& path) {
    std::string text;
    for (const std::string& line : text_grid_lines()) text += line + '\n';
    OutputFile file;
    if (create_output_file(path, file) != 0) return false;
    if (write_output_bytes(file, text) != 0) {
        discard_output_file(file);
        return false;
    }
    return commit_output_file(file) == 0;
}

void report_option_error(const ProgramInfo& info, const std::string& error) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", info.name,
                 printable_text(error).c_str(), info.name);
}

// The text screen a program leaves behind, as a DOS prompt would show it.
void print_text_screen() {
    if (machine.mode != ScreenMode::text_80x25) return;
    std::vector<std::string> lines = text_grid_lines();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The drawing calls made before the program started: the machine's own start.
uint64_t draws_before_entry = 0;

// The end's files. A run whose start stopped on a bad input, before anything was drawn, writes
// none of them: there is nothing of the run to keep.
int write_end_files(const ProgramInfo& info, int status) {
    const HostOptions& options = host_options();
    bool drew = machine.draw_calls != draws_before_entry;
    if (status == 1 && !last_error_report().empty() && !drew) {
        discard_recording();
        return status;
    }
    // A file asked for that could not be written fails an otherwise normal run.
    auto report_unwritten = [&](const std::string& path) {
        std::fprintf(stderr, "%s: cannot write %s\n", info.name, printable_text(path).c_str());
        if (status == 0) status = 1;
    };
    if (!options.snapshot.empty() && !write_snapshot(options.snapshot))
        report_unwritten(options.snapshot);
    if (!options.text_dump.empty() && !write_text_dump(options.text_dump))
        report_unwritten(options.text_dump);
    std::string recording = recording_path().empty() ? options.record : recording_path();
    if (!finish_recording(ticks_since_start())) report_unwritten(recording);
    return status;
}

void print_error_report(const ProgramInfo& info) {
    if (!last_error_report().empty())
        std::fprintf(stderr, "%s: %.*s\n", info.name, static_cast<int>(last_error_report().size()),
                     last_error_report().data());
}

int finish_run(const ProgramInfo& info, int status) {
    status = write_end_files(info, status);
    close_host();
    close_all_files();
    print_text_screen();
    print_error_report(info);
    return status;
}

const ProgramInfo* running_program = nullptr;

// The display went away under the host: the run ends as a closed window ends it, but with
// status 1, and without closing the host, whose every call would wait on the lost display.
[[noreturn]] void end_after_display_lost() {
    int status = write_end_files(*running_program, 1);
    close_all_files();
    std::fprintf(stderr, "%s: the connection to the display was lost\n", running_program->name);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

}  // namespace

int run_program(int argc, char** argv, const ProgramInfo& info) {
    HostOptions options;
    std::string error = parse_host_options(argc, argv, options);
    if (!error.empty()) {
        report_option_error(info, error);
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
        report_option_error(info, error);
        return 2;
    }
    reset_machine();
    set_host_options(options);
    // Screenshots fall back to the folder the program was started in.
    std::string screenshot_folder = pictures_folder();
    if (int status = enter_settings_folder(info, options)) return status;
    std::vector<NamedFile> outputs = requested_outputs(host_options());
    error = clashing_output(info, outputs);
    if (!error.empty()) {
        report_option_error(info, error);
        return 2;
    }
    if (!outputs_can_be_written(info, outputs)) return 1;
    running_program = &info;
    HostSettings settings{options.display,
                          options.scale,
                          info.name,
                          options.saver == SaverTarget::root,
                          options.window_id,
                          options.show_fps,
                          options.terminal_colours,
                          options.terminal_pixels,
                          end_after_display_lost};
    // Signals are caught before a host takes the terminal, so none can leave it raw.
    catch_signals();
    std::unique_ptr<Host> chosen = choose_host(settings);
    if (!chosen) {
        std::fprintf(stderr, "%s: %s\n", info.name, host_open_error(settings).c_str());
        return 1;
    }
    set_screen_capture({write_four_three_picture, record_screen, start_recording, stop_recording});
    start_host(std::move(chosen), info.name, screenshot_folder);
    start_clock(options.virtual_clock, options.start_seconds, options.speed);
    int status = 0;
    draws_before_entry = machine.draw_calls;
    try {
        info.entry();
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    status = finish_run(info, status);
    print_start_hints(info, status);
    if (status > 128) {
        // Ended by a signal: re-raise it after clean-up, as shells expect.
        std::signal(status - 128, SIG_DFL);
        std::raise(status - 128);
    }
    return status;
}
