// Frozen at a tick of the real clock, steps on and back show exactly the pictures a run on the
// virtual clock shows at the ticks they reach, in every host: headless through --keys, in a
// window under Xvfb and in a terminal under tmux through the host's own keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal_screen.h"
#include "hosts/tmux_command.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;

// In the procession, where every tick moves the blocks: each tick's picture is its own.
constexpr int frozen_tick = 300;
// The real clock at the PC's rate: a loaded machine's late wake-ups lose it no tick, as they can
// at ten times the rate, where a tick is 5 ms.
const std::string real_clock_options = "--clock=real";

// Steps on, then steps back, from the frozen tick. In each the tick reached last is one that no
// earlier step showed, so a host that shows it has taken every step.
struct StepCase {
    int on;
    int back;
    int reached() const { return frozen_tick + on - back; }
};

const StepCase step_cases[] = {{0, 3}, {2, 4}, {3, 0}};

std::string case_name(const StepCase& c) {
    return std::to_string(c.on) + " on, " + std::to_string(c.back) + " back";
}

// The host's step keys, as --keys, xdotool and tmux name them: Right N times, then Left M times.
std::vector<std::string> step_keys(const StepCase& c) {
    std::vector<std::string> keys(c.on, "Right");
    keys.insert(keys.end(), c.back, "Left");
    return keys;
}

std::string joined(const std::vector<std::string>& words, const std::string& between) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : between) + word;
    return text;
}

// --keys that freeze at the frozen tick, with the steps after it when given.
std::string freeze_keys(const std::vector<std::string>& steps = {}) {
    std::string keys = "--keys=" + std::to_string(frozen_tick) + ":F9";
    for (const std::string& step : steps) keys += "," + std::to_string(frozen_tick) + ":" + step;
    return keys;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// What the title says once the steps are taken: the tick the run froze at, after its steps
// on, and the earlier tick steps back show.
std::string frozen_title(const StepCase& c) {
    std::string title = "vortelan (frozen at tick " + std::to_string(frozen_tick + c.on);
    if (c.back > 0) title += ", showing " + std::to_string(c.reached());
    return title + ": F9 resumes, Right/Left step)";
}

class Steps : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VORTELAN_BINARY).empty()) GTEST_SKIP() << "vortelan is not built";
    }
    // The picture a run on the virtual clock shows at tick, as a snapshot.
    std::filesystem::path virtual_picture(int tick) {
        std::filesystem::path path = dir / ("virtual-" + std::to_string(tick) + ".png");
        RunResult run = run_binary(VORTELAN_BINARY, {"--display=none", "--clock=virtual",
                                                     "--run-ticks=" + std::to_string(tick),
                                                     "--snapshot=" + path.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        return path;
    }
    TempDir dir;
};

// Each case's virtual picture differs from the frozen tick's, so a step that did nothing fails.
TEST_F(Steps, TheCasesReachPicturesOfTheirOwn) {
    std::string frozen = read_whole_file(virtual_picture(frozen_tick));
    for (const StepCase& c : step_cases) {
        SCOPED_TRACE(case_name(c));
        EXPECT_NE(read_whole_file(virtual_picture(c.reached())), frozen);
    }
}

// Headless, the keys come from --keys, on either clock; a run frozen with no key left to come
// ends there, with its snapshot of the picture shown.
TEST_F(Steps, HeadlessScriptedStepsShowTheVirtualClocksPictures) {
    struct Run {
        StepCase steps;
        std::unique_ptr<ChildProcess> child;
        std::filesystem::path snapshot;
    };
    std::vector<Run> runs;
    for (const std::string& clock : {std::string("--clock=virtual"), real_clock_options})
        for (const StepCase& c : step_cases) {
            std::filesystem::path snapshot = dir / ("run-" + std::to_string(runs.size()) + ".png");
            std::vector<std::string> args = words_of(clock);
            args.insert(args.begin(), "--display=none");
            args.push_back(freeze_keys(step_keys(c)));
            args.push_back("--snapshot=" + snapshot.string());
            runs.push_back(
                {c, std::make_unique<ChildProcess>(VORTELAN_BINARY, args, dir.path()), snapshot});
        }
    for (Run& run : runs) {
        SCOPED_TRACE(case_name(run.steps) + ", snapshot " + run.snapshot.string());
        ASSERT_EQ(run.child->wait_for_end(60s), 0) << run.child->errors();
        EXPECT_TRUE(read_whole_file(run.snapshot) ==
                    read_whole_file(virtual_picture(run.steps.reached())))
            << "not the virtual clock's picture at tick " << run.steps.reached();
    }
}

// The window pixels unlike the picture, at 1:1 from the display's top left.
int wrong_pixels(const Screenshot& shot, const PngImage& picture) {
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            auto c = picture.rgb_at(x, y);
            wrong += shot.at(x, y) != Rgb{c[0], c[1], c[2]};
        }
    return wrong;
}

// In a 640x480 window frozen at the tick, F9 by --keys, the arrows pressed through xdotool: the
// title names the ticks and the window shows the virtual clock's picture of the tick reached.
TEST_F(Steps, WindowStepsShowTheVirtualClocksPictures) {
    struct Run {
        StepCase steps;
        std::unique_ptr<VirtualDisplay> display;
        std::unique_ptr<Background> program;
    };
    std::vector<Run> runs;
    for (const StepCase& c : step_cases) {
        auto display = std::make_unique<VirtualDisplay>(640, 480);
        if (display->name().empty()) {
            GTEST_SKIP() << "Xvfb cannot start: no window test";
        }
        std::vector<std::string> args = words_of(real_clock_options);
        args.insert(args.begin(), "--display=window");
        args.push_back(freeze_keys());
        auto program = std::make_unique<Background>(display->name(), VORTELAN_BINARY, args, dir);
        runs.push_back({c, std::move(display), std::move(program)});
    }
    for (Run& run : runs) {
        SCOPED_TRACE(case_name(run.steps));
        const std::string& display = run.display->name();
        std::string frozen = "^vortelan \\(frozen at tick " + std::to_string(frozen_tick) + ":";
        ASSERT_TRUE(run_xdotool(display, frozen, "> /dev/null")) << "never frozen";
        std::string keys = joined(step_keys(run.steps), " ");
        if (!keys.empty()) {
            ASSERT_TRUE(run_xdotool(display, frozen, "windowfocus --sync key --delay 50 " + keys));
        }
        std::string title =
            std::regex_replace(frozen_title(run.steps), std::regex(R"([()])"), R"(\$&)");
        EXPECT_TRUE(run_xdotool(display, "^" + title + "$", "> /dev/null"))
            << "the title never became " << frozen_title(run.steps);
        PngImage expected;
        ASSERT_TRUE(read_png(virtual_picture(run.steps.reached()), expected));
        int wrong = -1;
        for (int attempt = 0; attempt < 40 && wrong != 0; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(100ms);
            wrong = wrong_pixels(take_screenshot(display, dir), expected);
        }
        EXPECT_EQ(wrong, 0) << "window pixels unlike the virtual clock's at tick "
                            << run.steps.reached();
        run.program->send(SIGTERM);
        EXPECT_NE(run.program->wait_for_end(10s), std::nullopt);
    }
}

// vortelan in a 100x40 pane of a tmux server of its own.
class TmuxRun {
public:
    TmuxRun(const std::string& name, const std::vector<std::string>& args,
            const std::filesystem::path& folder)
        : socket_("step-" + std::to_string(getpid()) + "-" + name), folder_(folder) {
        std::string command =
            std::string(VORTELAN_BINARY) + " --display=terminal --terminal-colours=24bit";
        for (const std::string& arg : args) command += " " + arg;
        std::ofstream(folder / (name + ".sh"))
            << command << "\necho $? > " << (folder / (name + ".status")) << "\n";
        tmux("new-session -d -x 100 -y 40 'sh " + (folder / (name + ".sh")).string() +
             "; sleep 60'");
    }
    ~TmuxRun() { tmux("kill-server"); }
    std::string tmux(const std::string& arguments) const { return run_tmux(socket_, arguments); }
    std::string pane() const { return tmux("capture-pane -p -e -t 0"); }
    // A resize there and back, after which the host draws the pane whole.
    void draw_whole() const {
        tmux("resize-window -t 0 -x 101 -y 40");
        tmux("resize-window -t 0 -x 100 -y 40");
    }

private:
    std::string socket_;
    std::filesystem::path folder_;
};

// What the pane's cells show, whichever of ink and paper draws a block.
std::vector<CellLook> pane_cells(const TmuxRun& run) {
    ScreenModel model(100, 40);
    model.feed(run.pane());
    return shown_cells(model);
}

// Whether the panes of two runs come to show the same picture, and one that is not the black
// of a run's start: one of more than one colour. A cell of more than two colours is drawn
// as the nearest block that keeps a colour it showed, so two panes of the same picture drawn
// through different frames may differ there: every two seconds both are drawn whole again.
bool come_to_match(const TmuxRun& run, const TmuxRun& reference) {
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(100ms);
        if (attempt % 20 == 10) {
            run.draw_whole();
            reference.draw_whole();
        }
        std::vector<CellLook> shown = pane_cells(run);
        bool drawn = std::any_of(shown.begin(), shown.end(), [&](const CellLook& cell) {
            return cell.quarters != shown.front().quarters;
        });
        if (drawn && shown == pane_cells(reference)) return true;
    }
    return false;
}

// In a terminal frozen at the tick, F9 by --keys, the arrows typed through tmux: the pane comes
// to show what a pane frozen at the same tick on the virtual clock shows, and after the steps
// what one frozen at the reached tick shows; Ctrl-C ends the run with the snapshot of that
// picture.
TEST_F(Steps, TerminalStepsShowTheVirtualClocksPictures) {
    if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    auto frozen_on_virtual = [this](const std::string& name, int tick) {
        return std::make_unique<TmuxRun>(
            name,
            std::vector<std::string>{"--clock=virtual", "--keys=" + std::to_string(tick) + ":F9"},
            dir.path());
    };
    struct Run {
        StepCase steps;
        std::string name;
        std::unique_ptr<TmuxRun> stepped;
        std::unique_ptr<TmuxRun> at_freeze;
        std::unique_ptr<TmuxRun> at_reached;
    };
    std::vector<Run> runs;
    for (const StepCase& c : step_cases) {
        std::string name = "stepped-" + std::to_string(runs.size());
        std::vector<std::string> args = words_of(real_clock_options);
        args.push_back(freeze_keys());
        args.push_back("--snapshot=" + (dir / (name + ".png")).string());
        runs.push_back({c, name, std::make_unique<TmuxRun>(name, args, dir.path()),
                        frozen_on_virtual(name + "-at-freeze", frozen_tick),
                        frozen_on_virtual(name + "-at-reached", c.reached())});
    }
    for (Run& run : runs) {
        SCOPED_TRACE(case_name(run.steps));
        ASSERT_TRUE(come_to_match(*run.stepped, *run.at_freeze))
            << "the pane never showed the virtual clock's picture at tick " << frozen_tick;
        for (const std::string& key : step_keys(run.steps))
            run.stepped->tmux("send-keys -t 0 " + key);
        EXPECT_TRUE(come_to_match(*run.stepped, *run.at_reached))
            << "the pane never showed the virtual clock's picture at tick " << run.steps.reached();
        run.stepped->tmux("send-keys -t 0 C-c");
        std::string status;
        for (int attempt = 0; attempt < 100 && status.empty(); ++attempt) {
            std::this_thread::sleep_for(100ms);
            status = read_whole_file(dir / (run.name + ".status"));
        }
        EXPECT_EQ(status, "130\n");
        EXPECT_TRUE(read_whole_file(dir / (run.name + ".png")) ==
                    read_whole_file(virtual_picture(run.steps.reached())))
            << "the snapshot is not the virtual clock's picture at tick " << run.steps.reached();
    }
}

}  // namespace
