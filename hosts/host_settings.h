// What a host is opened with, and what its opening answers. The launcher fills the settings
// from the host options (launcher/host_options.cpp); only the hosts read them, so a host's own
// option never touches the platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/host.h"

// What a terminal is told to show, when the user names it; automatic: what the terminal says
// of itself.
enum class TerminalColours { automatic, direct, palette256, ansi16, mono };
enum class TerminalPixels { automatic, blocks, sixel, kitty };

struct HostSettings {
    // The host --display names (launcher/choose_host.cpp lists them); "" for the automatic choice.
    std::string display;
    int scale = 0;  // the window as a multiple of 640x480; 0: the largest that fits comfortably
    const char* program_name = "";
    // The screen saver's rules: any key, mouse button or pointer motion ends the run (a quit
    // event, status 0), the pointer is hidden over the picture and nothing typed reaches the
    // program. The machine's own part, a show that starts again after its final picture, is
    // RunSettings::screen_saver.
    bool saver = false;
    // Screen-saver mode: draw into this existing X window, or into the root window.
    bool saver_root = false;
    uint64_t saver_window = 0;
    // The frames shown a second, drawn in a corner of the window over the picture.
    bool show_fps = false;
    // The desktop's screen saver kept off while the window is open.
    bool keep_awake = false;
    TerminalColours terminal_colours = TerminalColours::automatic;
    TerminalPixels terminal_pixels = TerminalPixels::automatic;
    // Called when the display goes away beneath the host, where the run cannot unwind (Xlib ends
    // the process once its handler returns): writes the end's files and exits. Never returns.
    std::function<void()> display_lost = nullptr;
};

// What a host's factory answers: the host, open, or no host and why it could not open, in words
// the launcher prints as they stand after the program's name ("cannot open a window: ...").
struct HostOpening {
    std::unique_ptr<Host> host;
    std::string failure;
};
