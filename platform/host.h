// The port a host implements to show the machine and feed it: show a picture, wait for input
// until a moment, report what came as events. The core decides when to show and applies the
// events (keys into the buffer, the freeze and speed rules, screenshots, the end).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/pc_key.h"

using Steady = std::chrono::steady_clock;

enum class HostEventKind {
    key,           // a key for the keyboard buffer
    quit,          // the window was closed or the screen saver ended: a normal end
    interrupt,     // Ctrl-C in the terminal: an end as on SIGINT
    freeze,        // freeze the machine, or go on
    slower,        // step the real clock's speed down (stepped_speed)
    faster,        // step it up
    normal_speed,  // back to the PC's own rate
    screenshot,    // save the screen as a picture
    record,        // start recording the screen as an animated picture, or stop
    redraw,        // the picture was lost or resized: show it again
};

struct HostEvent {
    HostEventKind kind = HostEventKind::key;
    PcKey key;  // for HostEventKind::key
    friend bool operator==(const HostEvent&, const HostEvent&) = default;
};

class Host {
public:
    virtual ~Host() = default;
    // The shortest time between two pictures the host shows, on the wall clock (Steady), on
    // either machine clock: a changed screen is shown at a service point once this much wall
    // time has passed since the last show. On the virtual clock the machine's time does not
    // follow the wall, so a run that takes a wall second shows at most a second's frames
    // whatever its ticks; a host that wants the machine's own time asks for every tick below.
    virtual Steady::duration frame_interval() const = 0;
    // True for a host that shows each tick of the virtual clock once, as a recording holds it (a
    // host that captures the run): on the virtual clock the screen is then shown at the first
    // service point of every tick, changed or not, before the tick's keys and its end are
    // looked at, and at no other moment (no frame interval, no show at a mode switch); a run of
    // --run-ticks=N shows ticks 0 to N, N + 1 pictures. On the real clock frame_interval rules.
    virtual bool shows_every_virtual_tick() const { return false; }
    // Shows the machine's screen as it is now.
    virtual void show() = 0;
    // Waits until input comes or until has passed (at once when it has) and appends what came
    // to events; true when the wait ended early (input, or a signal to look at).
    virtual bool wait_input(Steady::time_point until, std::vector<HostEvent>& events) = 0;
    virtual void beep() = 0;
    // What the host keys changed, for a host that can show it (a window title).
    virtual void show_status(double /*speed*/, bool /*frozen*/, bool /*recording*/) {}
    // A short notice of a file written (a screenshot, a completed recording, a save, as
    // "screenshot NAME"): a host with a title shows it there for a few seconds.
    virtual void show_notice(const std::string& /*text*/) {}
    // A file the program wrote was put in place (a save): a host that keeps files in storage of
    // its own (the browser's) stores it there, one with a title says so as a notice.
    virtual void file_replaced(const std::string& /*path*/) {}
    // False for a host that no key can come from: only scripted keys reach the program then.
    virtual bool delivers_keys() const { return true; }
    // False for a host that shows nothing at a frame interval and has no input to look at: the
    // core then reads the wall clock only for the real clock, and with no keys either, on the
    // virtual clock a service point within the tick of the last has nothing to do.
    virtual bool needs_wall_clock() const { return true; }
    // True for a host that draws over what the run prints on standard error (the terminal host
    // on the terminal standard error goes to): the core prints the reports of the run's files
    // there again once the host is closed, where they stay.
    virtual bool draws_over_messages() const { return false; }
    // Gives back the screen and the terminal; called once at every end.
    virtual void close() = 0;
};
