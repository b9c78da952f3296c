// The title a host shows (a window's, a terminal's): the program's name, what the host keys
// changed, and for a few seconds a notice of a file just written.
#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "platform/host.h"

// How long a notice (a file written) stays in the title.
inline constexpr auto title_notice_time = std::chrono::seconds(4);

class HostTitle {
public:
    explicit HostTitle(std::string program = "") : program_(std::move(program)) {}
    // What the host keys changed, as Host::show_status hears it.
    void set_status(double speed, bool frozen, bool recording);
    // A notice shown from now for title_notice_time, in place of the one before.
    void set_notice(const std::string& text, Steady::time_point now);
    // The moment a host waiting for input must wake by so that the notice leaves on time:
    // until, or sooner while a notice shows.
    Steady::time_point wake_by(Steady::time_point until) const;
    // Takes the notice away once its time is up; true when the title changed so.
    bool expire(Steady::time_point now);
    // "tavik", or "tavik (speed 2x, screenshot tavik-20261223-101500.png)".
    std::string text() const;

private:
    std::string program_;
    std::string status_;
    std::string notice_;
    Steady::time_point notice_until_{};
};

// The notice of a save the program made to path: "saved tavik.cfg".
std::string saved_notice(const std::string& path);

// A host that shows a HostTitle: what the host keys changed, the notices and the saves' notices
// go into it, and the host shows it as it can (a window's title, a terminal's).
class TitledHost : public Host {
public:
    void show_status(double speed, bool frozen, bool recording) override {
        title.set_status(speed, frozen, recording);
        show_title();
    }
    void show_notice(const std::string& text) override {
        title.set_notice(text, Steady::now());
        show_title();
    }
    void file_replaced(const std::string& path) override { show_notice(saved_notice(path)); }

protected:
    virtual void show_title() = 0;
    HostTitle title;
};
