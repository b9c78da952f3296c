/*
 * Passes its calls on to a headless host it owns, and prints one notice before the first show or
 * wait_input goes through.
 */
#include "launcher/unseen_host.h"

#include <unistd.h>

#include <cstdio>

#include "platform/headless_host.h"

namespace {

class UnseenHost final : public Host {
public:
    explicit UnseenHost(const char* program) : program_(program) {}

    Steady::duration frame_interval() const override { return headless_->frame_interval(); }
    void show() override {
        say_once();
        headless_->show();
    }
    bool wait_input(Steady::time_point until, std::vector<HostEvent>& events) override {
        // Said before the wait, which may last until the given time: the user learns at once which
        // process to kill.
        say_once();
        return headless_->wait_input(until, events);
    }
    void beep() override { headless_->beep(); }
    bool delivers_keys() const override { return headless_->delivers_keys(); }
    bool needs_wall_clock() const override { return headless_->needs_wall_clock(); }
    void close() override { headless_->close(); }

private:
    // A run that nobody sees would otherwise give no sign of life at all.
    void say_once() {
        // Both show and wait_input come here on every call, so the flag keeps the line from
        // repeating each frame.
        if (said_) return;
        said_ = true;
        std::fprintf(stderr,
                     "%s: no display and no terminal to show it on: it runs unseen (kill %d ends "
                     "it; --display=none runs it so without this line)\n",
                     program_, static_cast<int>(getpid()));
    }

    // Only the pointer is kept, so the caller's string must last until the notice has been
    // printed.
    const char* program_;
    std::unique_ptr<Host> headless_ = make_headless_host();
    bool said_ = false;
};

}  // namespace

std::unique_ptr<Host> make_unseen_host(const char* program) {
    return std::make_unique<UnseenHost>(program);
}
