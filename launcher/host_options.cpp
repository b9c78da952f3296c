/*
 * Splits the parsed host options into what the machine, the capture and the host are each handed.
 * The three functions only read HostOptions and depend on nothing from each other, so their order
 * does not matter.
 */
#include "launcher/host_options.h"

#include <utility>

// With no start time given the clock's start is 0 seconds, midnight, while run_ticks is passed on
// still optional, so a limit of 0 ticks stays distinct from no limit.
RunSettings run_settings_from(const HostOptions& options, std::string screenshot_folder) {
    return RunSettings{
        .virtual_clock = options.virtual_clock,
        .start_seconds = options.start_seconds.value_or(0),
        .speed = options.speed,
        .keys = options.keys,
        .run_ticks = options.run_ticks,
        .tail = options.tail,
        // The overlay is a screen saver wherever it runs.
        .screen_saver = options.saver != SaverTarget::none || options.display == "overlay",
        .screenshot_folder = std::move(screenshot_folder),
    };
}

RecordSettings record_settings_from(const HostOptions& options, const char* program) {
    return RecordSettings{.path = options.record, .size = options.record_size, .program = program};
}

// The callback is taken by value and moved into the result, so the settings own it.
HostSettings host_settings_from(const HostOptions& options, const char* program_name,
                                std::function<void()> display_lost) {
    return HostSettings{
        .display = options.display,
        .scale = options.scale,
        .program_name = program_name,
        .saver_root = options.saver == SaverTarget::root,
        .saver_window = options.window_id,
        .show_fps = options.show_fps,
        .keep_awake = options.keep_awake,
        .terminal_colours = options.terminal_colours,
        .terminal_pixels = options.terminal_pixels,
        .display_lost = std::move(display_lost),
    };
}
