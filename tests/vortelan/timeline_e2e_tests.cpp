// The real clock keeps the virtual clock's timeline in every host: vortelan reaches its final
// picture on the tick the virtual clock reaches it, headless, in a window and in a terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/run_binary.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;

// The virtual clock shows the last prime in its cell on this tick, and waits for a key from then.
constexpr int final_picture_tick = 1926;
// Fast enough for a test, slow enough that a loaded machine rarely loses a tick: 182 ticks a
// second.
constexpr int speed = 10;
// Half the rate would reach the final picture only near tick 3850. On an idle machine it comes
// within a tick of its time; the bound after it leaves room for a loaded one, or a sanitizer's
// build, where late wake-ups add up.
constexpr int before_final_tick = final_picture_tick * 95 / 100;
constexpr int after_final_tick = final_picture_tick * 150 / 100;

enum class Display { none, window, terminal };

struct HostCase {
    const char* name;
    Display display;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

// A run on the real clock ended after ticks ticks, writing its screen to snapshot.
class RealClockRun {
public:
    RealClockRun(Display display, const std::string& x_display, int ticks,
                 const std::filesystem::path& snapshot)
        : display_(display), snapshot_(snapshot) {
        std::vector<std::string> args{"--clock=real", "--speed=" + std::to_string(speed),
                                      "--run-ticks=" + std::to_string(ticks),
                                      "--snapshot=" + snapshot.string()};
        if (display == Display::terminal) {
            start_in_tmux(args);
            return;
        }
        args.insert(args.begin(),
                    display == Display::window ? "--display=window" : "--display=none");
        Environment environment;
        if (display == Display::window) environment = display_environment(x_display);
        child_ = std::make_unique<ChildProcess>(VORTELAN_BINARY, args, dir_.path(), environment);
    }
    ~RealClockRun() {
        if (display_ == Display::terminal) tmux("kill-server");
    }

    // The exit status once the run has ended, within a generous time.
    std::optional<int> wait_for_end() {
        if (child_) return child_->wait_for_end(60s);
        for (int attempt = 0; attempt < 600; ++attempt) {
            std::string status = read_whole_file(dir_ / "status");
            if (!status.empty() && status.back() == '\n') return std::stoi(status);
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

private:
    // In a 100x40 pane of a tmux server of its own; the exit status lands in a file.
    void start_in_tmux(const std::vector<std::string>& args) {
        socket_ = "timeline-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
        std::string command = std::string(VORTELAN_BINARY) + " --display=terminal";
        for (const std::string& arg : args) command += " " + arg;
        std::ofstream(dir_ / "run.sh") << command << "\necho $? > " << (dir_ / "status") << "\n";
        tmux("new-session -d -x 100 -y 40 'sh " + (dir_ / "run.sh").string() + "; sleep 60'");
    }
    void tmux(const std::string& arguments) const {
        std::string command = "tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null";
        if (std::system(command.c_str()) != 0) return;
    }

    static inline int runs = 0;
    Display display_;
    std::filesystem::path snapshot_;
    TempDir dir_;
    std::unique_ptr<ChildProcess> child_;
    std::string socket_;
};

class RealClockTimeline : public testing::TestWithParam<HostCase> {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
        Display display = GetParam().display;
        if (display == Display::terminal && std::system("tmux -V > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "tmux is not installed";
        if (display == Display::window) {
            x_server = std::make_unique<VirtualDisplay>(640, 480);
            if (x_server->name().empty()) GTEST_SKIP() << "Xvfb cannot start: no window test";
        }
    }
    std::string x_display() const { return x_server ? x_server->name() : ""; }

    TempDir dir;
    std::unique_ptr<VirtualDisplay> x_server;
};

TEST_P(RealClockTimeline, TheFinalPictureComesOnTheVirtualClocksTick) {
    RunResult reference = run_binary(
        VORTELAN_BINARY,
        {"--display=none", "--clock=virtual", "--snapshot=" + (dir / "final.png").string()});
    ASSERT_EQ(reference.status, 0) << reference.err;

    // Both runs at once, so the test takes the longer one's time.
    RealClockRun early(GetParam().display, x_display(), before_final_tick, dir / "early.png");
    RealClockRun late(GetParam().display, x_display(), after_final_tick, dir / "late.png");
    ASSERT_EQ(early.wait_for_end(), 0);
    ASSERT_EQ(late.wait_for_end(), 0);

    const std::string final_picture = read_whole_file(dir / "final.png");
    EXPECT_TRUE(read_whole_file(dir / "late.png") == final_picture)
        << "the final picture had not come by tick " << after_final_tick;
    EXPECT_FALSE(read_whole_file(dir / "early.png") == final_picture)
        << "the final picture came before tick " << before_final_tick;
}

const HostCase host_cases[] = {
    {"headless", Display::none},
    {"window", Display::window},
    {"terminal", Display::terminal},
};

INSTANTIATE_TEST_SUITE_P(Hosts, RealClockTimeline, testing::ValuesIn(host_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
