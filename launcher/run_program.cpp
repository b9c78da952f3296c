#include "launcher/run_program.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "capture/recording.h"
#include "capture/snapshot.h"
#include "capture/write_error.h"
#include "launcher/choose_host.h"
#include "launcher/help.h"
#include "launcher/host_options.h"
#include "launcher/outputs.h"
#include "launcher/parse_options.h"
#include "launcher/pictures_folder.h"
#include "launcher/replay.h"
#include "launcher/settings_folder.h"
#include "launcher/settle_saver.h"
#include "launcher/start_hints.h"
#include "platform/clock.h"
#include "platform/file_channels.h"
#include "platform/machine.h"
#include "platform/output_file.h"
#include "platform/reset.h"
#include "platform/run_settings.h"
#include "platform/service_point.h"
#include "platform/text.h"
#include "platform/utf8.h"

#ifdef __EMSCRIPTEN__
#include "hosts/browser/page_capture.h"
#endif

#ifndef PROJECT_VERSION
#define PROJECT_VERSION "0"
#endif

namespace {

// Where this build's options come from: the command line, or the page's address, whose
// parameters the page passes on as options.
#ifdef __EMSCRIPTEN__
constexpr OptionPlace option_place = OptionPlace::page;
#else
constexpr OptionPlace option_place = OptionPlace::command_line;
#endif

// What a run writes of its screen when the user asks: files in the screenshot folder, or in the
// page downloads, which the page's own PNG encoder makes of its screenshots.
ScreenCapture screen_capture() {
#ifdef __EMSCRIPTEN__
    return {save_page_screenshot, record_screen, start_recording, stop_page_recording,
            last_capture_error};
#else
    return {write_four_three_picture, record_screen, start_recording, stop_recording,
            last_capture_error};
#endif
}

// A recording the user started, completed at the end: in the page it is downloaded.
void hand_over_recording([[maybe_unused]] const std::string& path) {
#ifdef __EMSCRIPTEN__
    hand_over_file(path);
#endif
}

// 0 or the errno value of what failed.
int write_text_dump(const std::string& path) {
    std::string text;
    for (const std::string& line : text_grid_lines()) text += line + '\n';
    OutputFile file;
    if (int error = create_output_file(path, file)) return error;
    if (int error = write_output_bytes(file, text)) {
        discard_output_file(file);
        return error;
    }
    return commit_output_file(file);
}

// The refusal, then where to look for what is taken: --help, or on the page its parameters.
void report_option_error(const ProgramInfo& info, const std::string& error) {
    std::fprintf(stderr, "%s: %s\n", info.name, printable_text(error).c_str());
    if (option_place == OptionPlace::page)
        std::fprintf(stderr, "%s\n", page_parameters(info).c_str());
    else
        std::fprintf(stderr, "Try '%s --help' for more information.\n", info.name);
}

// 0 when what was printed to standard output reached it, else 1 with the reason: text that
// was asked for and lost is a failure, not a success.
int standard_output_status(const ProgramInfo& info, const char* what) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "%s: cannot write %s to standard output: %s\n", info.name, what,
                 std::strerror(errno));
    return 1;
}

// The text screen a program leaves behind, as a DOS prompt would show it.
// Standard output that cannot take it (a full disk, a closed pipe) fails the run: the text is
// what the user ran the program to see.
int print_text_screen(const ProgramInfo& info, int status) {
    if (machine.mode != ScreenMode::text_80x25) return status;
    std::vector<std::string> lines = text_grid_lines();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    int written = standard_output_status(info, "the text screen");
    return status == 0 ? written : status;
}

// A launch as the launcher keeps it for its end: the program and the options it was started
// with.
struct Launch {
    const ProgramInfo& info;
    HostOptions options;
    // The drawing calls made before the program started: the machine's own start.
    uint64_t draws_before_entry = 0;
};

// The end's files. A run whose start stopped on a bad input, before anything was drawn, writes
// none of them: there is nothing of the run to keep.
int write_end_files(const Launch& launch, int status) {
    const HostOptions& options = launch.options;
    bool drew = machine.draw_calls != launch.draws_before_entry;
    if (status == 1 && !last_error_report().empty() && !drew) {
        discard_recording();
        return status;
    }
    // A file asked for that could not be written fails an otherwise normal run. A recording
    // that failed mid-run has already given back its space, so the small files go first.
    auto report_unwritten = [&](const std::string& path, int error) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", launch.info.name,
                     printable_text(path).c_str(), std::strerror(error));
        if (status == 0) status = 1;
    };
    if (!options.snapshot.empty() && !write_snapshot(options.snapshot))
        report_unwritten(options.snapshot, last_capture_error());
    if (!options.text_dump.empty())
        if (int error = write_text_dump(options.text_dump))
            report_unwritten(options.text_dump, error);
    // A recording F10 started is reported complete, as F10's stop reports it; --record's
    // file is the one the user named.
    std::string recording = recording_path().empty() ? options.record : recording_path();
    bool by_key = options.record.empty() && !recording.empty();
    if (!finish_recording(ticks_since_start()))
        report_unwritten(recording, last_capture_error());
    else if (by_key) {
        std::fprintf(stderr, "%s: recorded %s\n", launch.info.name,
                     printable_text(recording).c_str());
        hand_over_recording(recording);
    }
    return status;
}

void print_error_report(const ProgramInfo& info) {
    if (!last_error_report().empty())
        std::fprintf(stderr, "%s: %.*s\n", info.name, static_cast<int>(last_error_report().size()),
                     last_error_report().data());
}

// The host is closed first: what the end says then shows on the terminal's own screen.
int finish_run(const Launch& launch, int status) {
    close_host();
    status = write_end_files(launch, status);
    close_all_files();
    status = print_text_screen(launch.info, status);
    print_error_report(launch.info);
    return status;
}

// The display went away under the host: the run ends as a closed window ends it, but with
// status 1, and without closing the host, whose every call would wait on the lost display.
[[noreturn]] void end_after_display_lost(const Launch& launch) {
    int status = write_end_files(launch, 1);
    close_all_files();
    std::fprintf(stderr, "%s: the connection to the display was lost\n", launch.info.name);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

// A program whose usage names no argument refuses a command tail (and --language, its other
// spelling) rather than ignore what the user meant for it: "" when there is none.
std::string unexpected_argument(const ProgramInfo& info, const HostOptions& options) {
    if (*info.usage != '\0' || options.tail.empty()) return "";
    if (!options.language.empty())
        return "unknown option --" + std::string(language_option_name(option_place));
    return "unexpected argument '" + options.tail.front() + "': it takes only options";
}

// Reads and settles the command line; the exit status when the run ends there (a bad option,
// --help, --version), else nothing.
std::optional<int> read_command_line(int argc, char** argv, const ProgramInfo& info,
                                     HostOptions& options) {
    std::string error = parse_host_options(argc, argv, options, option_place);
    if (error.empty()) error = unexpected_argument(info, options);
    if (!error.empty()) {
        report_option_error(info, error);
        return 2;
    }
    if (options.help) {
        print_help(info);
        return standard_output_status(info, "the help");
    }
    if (options.version) {
        std::printf("%s %s\n", info.name, PROJECT_VERSION);
        return standard_output_status(info, "the version");
    }
    error = settle_saver_window(options, std::getenv("XSCREENSAVER_WINDOW"));
    if (!error.empty()) {
        report_option_error(info, error);
        return 2;
    }
    return std::nullopt;
}

}  // namespace

int run_program(int argc, char** argv, const ProgramInfo& info) {
    // A reader that goes away, from the first message on, and a file that reaches the size
    // limit (ulimit -f) show as failed writes (EPIPE, EFBIG), reported, instead of a death by
    // SIGPIPE or SIGXFSZ.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    Launch launch{info, HostOptions{}};
    if (std::optional<int> status = read_command_line(argc, argv, info, launch.options))
        return *status;
    reset_machine();
    // Screenshots fall back to the folder the program was started in.
    std::string screenshot_folder = pictures_folder();
    if (int status = enter_settings_folder(info, launch.options)) return status;
    const HostOptions& options = launch.options;
    set_run_settings(run_settings_from(options, screenshot_folder));
    set_record_settings(record_settings_from(options, info.name));
    std::vector<NamedFile> outputs = requested_outputs(options);
    std::string error = clashing_output(info, outputs);
    if (!error.empty()) {
        report_option_error(info, error);
        return 2;
    }
    if (!outputs_can_be_written(info, outputs)) return 1;
    HostSettings settings =
        host_settings_from(options, info.name, [&launch] { end_after_display_lost(launch); });
    // Signals are caught before a host takes the terminal, so none can leave it raw.
    catch_signals();
    HostOpening chosen = choose_host(settings);
    if (!chosen.host) {
        std::fprintf(stderr, "%s: %s\n", info.name, chosen.failure.c_str());
        return 1;
    }
    set_screen_capture(screen_capture());
    const RunSettings& start = run_settings();
    start_host(std::move(chosen.host), info.name, start.screenshot_folder);
    set_file_replaced_hook(host_file_replaced);
    allow_replays(info);
    start_clock(start.virtual_clock, start.start_seconds, start.speed);
    int status = 0;
    launch.draws_before_entry = machine.draw_calls;
    try {
        info.entry();
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    status = finish_run(launch, status);
    print_start_hints(info, status);
    if (status > 128) {
        // Ended by a signal: re-raise it after clean-up, as shells expect.
        std::signal(status - 128, SIG_DFL);
        std::raise(status - 128);
    }
    return status;
}
