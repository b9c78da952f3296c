// What a run was started with, as far as the machine sees it: one value the launcher hands over
// once before the program starts. The clock, the service point, the keyboard and the command
// tail read it; nothing in the machine writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

// A key of --keys: a key for the program, or one of the host's own (freeze, the speed).
struct ScriptedKey {
    int64_t tick = 0;   // ticks after start at which the key enters the buffer
    uint8_t ascii = 0;  // 0 for an extended key
    uint8_t scan = 0;
    HostEventKind kind = HostEventKind::key;
};

struct RunSettings {
    bool virtual_clock = false;
    double start_seconds = 0;       // time of day at start for the virtual clock
    double speed = 1;               // the real clock's rate, as a multiple of the PC's
    std::vector<ScriptedKey> keys;  // in the order of their ticks
    std::optional<int64_t> run_ticks;
    std::vector<std::string> tail;  // what command_argument sees
    // The program runs as a screen saver (--saver, or in a window a screen-saver daemon gave it).
    bool screen_saver = false;
    std::string screenshot_folder;  // where F12 screenshots and F10 recordings go
};

// The settings of this run; the defaults until set_run_settings.
const RunSettings& run_settings();
// Hands the run its settings: once by the launcher before the clock starts (which makes the next
// service point look at them), and by tests.
void set_run_settings(RunSettings settings);
// Whether the program runs as a screen saver: the daemon ends it, so a program that would wait
// for a key at its end starts again.
bool screen_saver_mode();
