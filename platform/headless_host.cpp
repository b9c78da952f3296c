// Tests and recordings run here: nothing is shown, waits sleep, and only scripted keys reach the
// program. A template for a new host: each override is what the core asks of one.
#include "platform/headless_host.h"

#include <thread>

namespace {

class HeadlessHost final : public Host {
public:
    Steady::duration frame_interval() const override { return {}; }
    void show() override {}
    bool wait_input(Steady::time_point until, std::vector<HostEvent>&) override {
        std::this_thread::sleep_until(until);
        return false;
    }
    void beep() override {}
    bool delivers_keys() const override { return false; }
    bool needs_wall_clock() const override { return false; }
    void close() override {}
};

}  // namespace

std::unique_ptr<Host> make_headless_host() { return std::make_unique<HeadlessHost>(); }
