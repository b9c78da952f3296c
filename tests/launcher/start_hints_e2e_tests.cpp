// What a new user sees first: help, unknown options, and the hints after a run that could not
// begin (no language file, no tavik.cfg).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/xvfb.h"

namespace {

namespace fs = std::filesystem;

class FirstRun : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(TAVIK_BINARY).empty() || std::string(VORTELAN_BINARY).empty())
            GTEST_SKIP() << "the programs are not built";
    }
    TempDir start;
};

// -h is help, and the help lists the program's own keys before the host's.
TEST_F(FirstRun, HelpListsTheProgramsOwnKeys) {
    RunResult run = run_binary(TAVIK_BINARY, {"-h"}, start.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: tavik [HOST OPTIONS] [--] LANGUAGE-FILE\n", 0), 0u) << run.out;
    for (const char* line :
         {"\nKeys:\n", "\n  Space ", "\n  Esc ", "\n  M ", "\n    S ", "\n    Enter ", "\n    * /"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    EXPECT_LT(run.out.find("Keys:"), run.out.find("Window keys"));

    run = run_binary(VORTELAN_BINARY, {"--help"}, start.path());
    EXPECT_EQ(run.out.rfind("Usage: vortelan [HOST OPTIONS]\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n  any key "), std::string::npos);
}

// A first argument with one dash that names no file is an option neither program knows; one
// that names a file is tavik's language file.
TEST_F(FirstRun, ADashArgumentIsAnOptionUnlessAFileHasThatName) {
    for (const char* binary : {TAVIK_BINARY, VORTELAN_BINARY}) {
        RunResult run = run_binary(binary, {"-H"}, start.path());
        std::string name = fs::path(binary).filename().string();
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
                  name + ": unknown option -H\nTry '" + name + " --help' for more information.\n");
    }
    fs::copy_file(fs::path(PROJECT_DATA_DIR) / "tavik.cfg", start / "tavik.cfg");
    fs::copy_file(fs::path(PROJECT_DATA_DIR) / "english.txt", start / "-english.txt");
    RunResult run = run_binary(
        TAVIK_BINARY, {"--display=none", "--clock=virtual", "--run-ticks=5", "-english.txt"},
        start.path());
    EXPECT_EQ(run.status, 0) << run.err;
}

// Without a language file the refusal stays alone on standard output; standard error says how
// to start tavik with this tree's data.
TEST_F(FirstRun, TheRefusalIsFollowedByHowToStart) {
    RunResult run = run_binary(TAVIK_BINARY, {"--display=none"}, start.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Please run VODUVedo.riv or TAVIKeng.bat\n");
    EXPECT_EQ(run.err, "tavik: to start it here: tavik " PROJECT_DATA_DIR "/english.txt\n");
}

// A language file that is not where the command line says: the error, then the same hint as a
// start without one.
TEST_F(FirstRun, AMissingLanguageFileIsFollowedByHowToStart) {
    fs::copy_file(fs::path(PROJECT_DATA_DIR) / "tavik.cfg", start / "tavik.cfg");
    fs::create_directory(start / "data");
    const std::string hint = "tavik: to start it here: tavik " PROJECT_DATA_DIR "/english.txt\n";
    const struct {
        const char* argument;
        std::string error;
    } cases[] = {
        {"english.txt", "tavik: File not found: english.txt\n"},
        {"data/russian.txt", "tavik: File not found: data/russian.txt\n"},
        {"lang/russian.txt",
         "tavik: Path not found: lang/russian.txt (No such file or directory)\n"},
        {"data", "tavik: File not found: data (Is a directory)\n"},
    };
    for (const auto& c : cases) {
        RunResult run = run_binary(TAVIK_BINARY, {"--display=none", c.argument}, start.path());
        EXPECT_EQ(run.status, 1) << c.argument;
        EXPECT_EQ(run.err, c.error + hint) << c.argument;
    }
}

// With neither a display nor a terminal, an automatic choice says once that nothing is shown and
// how to end the run; the same run asked for with --display=none says nothing, and so does a
// run that ends before it shows anything (tavik refusing to start without its texts).
TEST_F(FirstRun, ARunNobodySeesSaysSoUnlessAskedForOrOverAtOnce) {
    const Environment no_display = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
    fs::copy_file(fs::path(PROJECT_DATA_DIR) / "tavik.cfg", start / "tavik.cfg");
    const struct {
        const char* binary;
        std::vector<std::string> args;
        bool runs;
    } cases[] = {
        {VORTELAN_BINARY, {}, true},
        {TAVIK_BINARY, {PROJECT_DATA_DIR "/english.txt"}, true},
        {TAVIK_BINARY, {}, false},
    };
    for (const auto& c : cases) {
        std::string name = fs::path(c.binary).filename().string();
        for (bool chosen : {false, true}) {
            std::vector<std::string> args = {"--clock=virtual", "--run-ticks=20"};
            if (chosen) args.push_back("--display=none");
            args.insert(args.end(), c.args.begin(), c.args.end());
            ChildProcess program(c.binary, args, start.path(), no_display);
            EXPECT_EQ(program.wait_for_end(std::chrono::seconds(60)), 0) << program.errors();
            std::string notice = name + ": no display and no terminal to show it on: it runs " +
                                 "unseen (kill " + std::to_string(program.pid()) +
                                 " ends it; --display=none runs it so without this line)\n";
            std::string errors = program.errors();
            if (!c.runs) errors = errors.substr(0, errors.find("tavik: to start"));
            EXPECT_EQ(errors, c.runs && !chosen ? notice : "") << name << " " << c.args.size();
        }
    }
}

// A window that cannot open says why in one line of its own: the Wayland library's complaint
// about XDG_RUNTIME_DIR never comes before it.
TEST_F(FirstRun, AWindowThatCannotOpenSaysOnlyWhy) {
    for (const char* display : {"", ":60999"}) {
        Environment environment = display_environment(display);
        environment.insert(
            environment.end(),
            {{"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}, {"XDG_RUNTIME_DIR", ""}});
        ChildProcess program(VORTELAN_BINARY, {"--display=window"}, start.path(), environment);
        EXPECT_EQ(program.wait_for_end(std::chrono::seconds(20)), 1) << display;
        std::string errors = program.errors();
        EXPECT_EQ(errors.rfind("vortelan: cannot open a window: ", 0), 0u) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    }
}

// In a terminal whose DISPLAY leads nowhere, the automatic choice falls back to the terminal
// without a word on standard error, and in particular none from the Wayland library.
TEST_F(FirstRun, TheFallBackToTheTerminalIsSilent) {
    if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    std::string tmux = "tmux -L first-run-" + std::to_string(getpid()) + " -f /dev/null ";
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::ofstream(start / "run.sh")
        << "env DISPLAY=:60999 WAYLAND_DISPLAY= SDL_VIDEODRIVER= XDG_RUNTIME_DIR= "
        << "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=" << (sanitizer ? sanitizer : "")
        << ":detect_leaks=0 " << VORTELAN_BINARY << " --clock=virtual --run-ticks=20 2> "
        << (start / "err") << "\necho $? > " << (start / "status") << "\n"
        << tmux << "wait-for -S ended\n";
    std::string script = "sh " + (start / "run.sh").string() + "; sleep 60";
    ASSERT_EQ(std::system((tmux + "new-session -d -x 100 -y 40 '" + script + "'").c_str()), 0);
    EXPECT_EQ(std::system(("timeout 60 " + tmux + "wait-for ended").c_str()), 0);
    std::system((tmux + "kill-server 2>/dev/null").c_str());
    EXPECT_EQ(read_whole_file(start / "status"), "0\n");
    EXPECT_EQ(read_whole_file(start / "err"), "");
}

// The terminal display draws on standard output: into a file it cannot, and says why.
TEST_F(FirstRun, TheTerminalDisplayIntoAFileSaysOutputIsNoTerminal) {
    for (const char* binary : {TAVIK_BINARY, VORTELAN_BINARY}) {
        RunResult run = run_binary(binary, {"--display=terminal"}, start.path());
        std::string name = fs::path(binary).filename().string();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(
            run.err.rfind(name + ": cannot open the terminal display: standard output is not a "
                                 "terminal\n",
                          0),
            0u)
            << run.err;
    }
}

// The command tail is the file's name whole, as on DOS: an option typed after the file joins the
// name, and the hint says where options go. A missing name without " --" has no such hint.
TEST_F(FirstRun, AnOptionAfterTheFileIsToldToGoBeforeIt) {
    fs::copy_file(fs::path(PROJECT_DATA_DIR) / "tavik.cfg", start / "tavik.cfg");
    const std::string options_hint =
        "tavik: options go before the file name: everything after it is the name\n";
    RunResult run = run_binary(TAVIK_BINARY, {"--display=none", "english.txt", "--snapshot=s.png"},
                               start.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("tavik: File not found: english.txt --snapshot=s.png\n" + options_hint +
                                "tavik: to start it here: tavik ",
                            0),
              0u)
        << run.err;
    EXPECT_FALSE(fs::exists(start / "s.png"));

    run = run_binary(TAVIK_BINARY, {"--display=none", "english.txt", "-x"}, start.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find(options_hint), std::string::npos) << run.err;
}

// A folder without tavik.cfg and no config folder to take instead: the error, then where a
// default is and the option that picks another folder. Other error stops add nothing.
TEST_F(FirstRun, AMissingTavikCfgSaysWhereADefaultIs) {
    RunResult run = run_binary(TAVIK_BINARY, {"--display=none", PROJECT_DATA_DIR "/english.txt"},
                               start.path(), std::chrono::seconds(120), no_config_folder);
    EXPECT_EQ(run.status, 1);
    std::string hint = "\ntavik: " + fs::canonical(start.path()).string() +
                       " has no tavik.cfg: copy the default " PROJECT_DATA_DIR
                       "/tavik.cfg there, or name a folder with --settings=DIR\n";
    EXPECT_NE(run.err.find(hint), std::string::npos) << run.err;

    fs::copy_file(fs::path(PROJECT_DATA_DIR) / "tavik.cfg", start / "tavik.cfg");
    std::ofstream(start / "empty.txt").flush();
    run = run_binary(TAVIK_BINARY, {"--display=none", "empty.txt"}, start.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

}  // namespace
