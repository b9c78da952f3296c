// The host options that come before a program's own command tail, as the command line gives
// them, and what of them each part of the run is handed at start.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/recording.h"
#include "hosts/host_settings.h"
#include "platform/run_settings.h"

// Screen-saver mode: the program draws into an X window that already exists.
enum class SaverTarget { none, root, window };

struct HostOptions {
    std::string display;  // a host of launcher/choose_host.cpp by name, "" for the automatic one
    int scale = 0;        // 0: none asked for
    bool virtual_clock = false;
    std::optional<double> start_seconds;  // time of day at start, for the virtual clock only
    std::vector<ScriptedKey> keys;
    std::optional<int64_t> run_ticks;
    std::string snapshot;
    std::string text_dump;
    std::string record;
    RecordSize record_size = RecordSize::four_three;
    double speed = 1;
    std::string settings;  // the folder that holds the settings file, "" for the default
    std::string language;  // the file of --language, "" when the command tail names it
    SaverTarget saver_target = SaverTarget::none;
    uint64_t window_id = 0;   // the X window of SaverTarget::window
    bool saver = false;       // the saver's rules: any input ends the run (--saver, or a target)
    bool show_fps = false;    // a frame-rate counter drawn in the window
    bool keep_awake = false;  // the desktop's screen saver kept off while the window is open
    TerminalColours terminal_colours = TerminalColours::automatic;
    TerminalPixels terminal_pixels = TerminalPixels::automatic;
    bool help = false;
    bool version = false;
    std::vector<std::string> tail;  // what command_argument sees
};

// What the machine is handed of them; F12 screenshots go to screenshot_folder.
RunSettings run_settings_from(const HostOptions& options, std::string screenshot_folder);
// What capture is handed of them.
RecordSettings record_settings_from(const HostOptions& options, const char* program);
// What the host is opened with; display_lost ends the run when the display goes away.
HostSettings host_settings_from(const HostOptions& options, const char* program_name,
                                std::function<void()> display_lost);
