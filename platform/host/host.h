// One host per way of showing the machine: window, terminal or none. The platform hands it
// control only at service points (clock reads, key polls, waits, beeps, mode switches, the end).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class DisplayKind { automatic, window, fullscreen, terminal, none };

struct HostSettings {
    DisplayKind display = DisplayKind::automatic;
    int scale = 1;
    const char* program_name = "";
    // Screen-saver mode: draw into this existing X window, or into the root window; any key or
    // mouse button ends the program.
    bool saver_root = false;
    uint64_t saver_window = 0;
    std::string screenshot_folder = "";  // where F12 writes, absolute
};

class Host {
public:
    virtual ~Host() = default;
    // Shows the machine's state if it changed and the host's frame interval has passed;
    // force shows it now (mode switches, the end).
    virtual void present(bool force) = 0;
    // Moves waiting input into the key buffer (push_key). May end the program (window closed).
    virtual void pump_input() = 0;
    // Waits for input for at most timeout_us microseconds, then pumps it.
    virtual void wait_input(int64_t timeout_us) = 0;
    virtual void beep() = 0;
    // False for a host that no key can come from: only scripted keys reach the program then.
    virtual bool delivers_keys() const { return true; }
    // Gives back the screen and the terminal; called once at every end.
    virtual void close() = 0;
};

std::unique_ptr<Host> make_headless_host();
std::unique_ptr<Host> make_window_host(const HostSettings& settings);    // null when no display
std::unique_ptr<Host> make_terminal_host(const HostSettings& settings);  // null when not a tty

// The chosen host, for the platform's service points; the headless host until one is set.
Host& host();
void set_host(std::unique_ptr<Host> chosen);
