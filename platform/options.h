// The host options that come before a program's own command tail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

struct ScriptedKey {
    int64_t tick = 0;   // ticks after start at which the key enters the buffer
    uint8_t ascii = 0;  // 0 for an extended key
    uint8_t scan = 0;
};

// Screen-saver mode: the program draws into an X window that already exists.
enum class SaverTarget { none, root, window };

// The frames of a recording: every mode at 640x480 as the window shows it, or each mode at its
// own resolution.
enum class RecordSize { four_three, native };

struct HostOptions {
    DisplayKind display = DisplayKind::automatic;
    int scale = 1;
    bool virtual_clock = false;
    double start_seconds = 0;  // time of day at start for the virtual clock
    std::vector<ScriptedKey> keys;
    std::optional<int64_t> run_ticks;
    std::string snapshot;
    std::string text_dump;
    std::string record;
    RecordSize record_size = RecordSize::four_three;
    double speed = 1;
    std::string settings;  // the folder that holds the settings file, "" for the default
    SaverTarget saver = SaverTarget::none;
    uint64_t window_id = 0;  // the X window of SaverTarget::window
    bool show_fps = false;   // -fps: a window shows the frames it shows a second
    TerminalColours terminal_colours = TerminalColours::automatic;
    TerminalPixels terminal_pixels = TerminalPixels::automatic;
    bool help = false;
    bool version = false;
    std::vector<std::string> tail;  // what command_argument sees
};

// Fills options from argv[1..]; returns an error message naming the option, or "" on success.
// The screen-saver forms -root, -window-id ID, -fps and -delay N, with one dash or two, are
// taken wherever they stand, so that a daemon may append them after the program's own
// arguments; they never reach the tail. Before the tail, -h is --help, and another argument
// with one dash that names no file is an unknown option.
std::string parse_host_options(int argc, char** argv, HostOptions& options);
// Settles screen-saver mode once the options are read: a window named by option is used; -root,
// or no saver option at all, means the window the daemon names in daemon_window
// (XSCREENSAVER_WINDOW; null when unset), else -root means the root window. Saver mode shows
// the machine in that window. Returns an error message, or "".
std::string settle_saver_window(HostOptions& options, const char* daemon_window);
// An X window id, decimal or 0x-prefixed hexadecimal, as screen-saver daemons write it.
bool parse_window_id(std::string_view text, uint64_t& id);
// The folder F12 screenshots go to: XDG_PICTURES_DIR from the environment, else from the
// user's user-dirs.dirs, when it names an existing folder; else the current folder (absolute).
std::string pictures_folder();
// "TICK:KEY,TICK:KEY,..." with KEY one character or Space, Esc, Enter, Comma, Up, Down, Left,
// Right.
bool parse_keys(std::string_view list, std::vector<ScriptedKey>& keys);
// "HH:MM:SS.hh" (the hundredths may be left out) into seconds since midnight.
bool parse_time(std::string_view text, double& seconds);

// The options the running program was started with.
const HostOptions& host_options();
// Whether the program runs as a screen saver, in a window a daemon gave it or one named by
// option: the daemon ends it, so a program that would wait for a key at its end starts again.
bool screen_saver_mode();
// Replaces them, once the platform has adjusted them before the program starts.
void set_host_options(const HostOptions& options);
