// The headless host: nothing is shown and no input comes but the scripted keys. Tests and
// recordings run here.
#include <chrono>
#include <thread>

#include "platform/host/host.h"

namespace {

class HeadlessHost final : public Host {
public:
    void present(bool) override {}
    void pump_input() override {}
    void wait_input(int64_t timeout_us) override {
        if (timeout_us > 0) std::this_thread::sleep_for(std::chrono::microseconds(timeout_us));
    }
    void beep() override {}
    void close() override {}
    bool delivers_keys() const override { return false; }
};

}  // namespace

std::unique_ptr<Host> make_headless_host() { return std::make_unique<HeadlessHost>(); }
