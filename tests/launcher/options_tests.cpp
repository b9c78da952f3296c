/*
 * Checks how command-line text becomes the settings of a run: first the value parsers for key
 * lists and times of day, then whole argument lists, and last the settings handed to the run, the
 * recorder and the host. Most tests walk a table of cases and name the failing case with
 * `SCOPED_TRACE`. Whole lists go through `set_host_args`, which returns an empty string on success
 * and an error message otherwise. It also replaces the settings that `run_settings()`,
 * `screen_saver_mode()` and `command_argument()` read, so those are looked at only after a call to
 * it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "launcher/host_options.h"
#include "launcher/option_values.h"
#include "launcher/parse_options.h"
#include "platform/program.h"
#include "platform/run_settings.h"
#include "support/host_args.h"
#include "support/temp_dir.h"

namespace {

// A scripted key cut down to the fields the tests compare. The defaulted `==` is what lets
// `EXPECT_EQ` compare whole vectors of them.
struct Key {
    int64_t tick;
    int ascii;
    int scan;
    bool operator==(const Key&) const = default;
};

// Copies the tick, character and scan code of each key in list order, so a comparison also catches
// keys that come out in the wrong order.
std::vector<Key> plain(const std::vector<ScriptedKey>& keys) {
    std::vector<Key> out;
    for (const ScriptedKey& k : keys) out.push_back({k.tick, k.ascii, k.scan});
    return out;
}

TEST(OptionsTest, KeyLists) {
    struct Case {
        std::string list;
        bool good;
        std::vector<Key> keys;
    };
    // A single character such as `a` has scan code 0, an arrow has character 0 and only a scan
    // code, and a named key such as `Space` has both. In `1:,,2:+` the first comma is the key
    // itself and the second separates the entries, giving `,` at tick 1 and `+` at tick 2. Two
    // keys may share a tick, as `3:Esc,3:Enter` shows.
    const Case cases[] = {
        {"5:a", true, {{5, 'a', 0}}},
        {"0:Space,3:Esc,3:Enter,9:Comma",
         true,
         {{0, ' ', 0x39}, {3, 27, 0x01}, {3, 13, 0x1C}, {9, ',', 0x33}}},
        {"1:Up,2:Down,3:Left,4:Right", true, {{1, 0, 'H'}, {2, 0, 'P'}, {3, 0, 'K'}, {4, 0, 'M'}}},
        {"1:Backspace,2:Tab", true, {{1, 8, 0x0E}, {2, 9, 0x0F}}},
        {"1:,,2:+", true, {{1, ',', 0}, {2, '+', 0}}},
        {"", false, {}},
        {"5", false, {}},
        {"5:", false, {}},
        {"5:a,", false, {}},
        {"x:a", false, {}},
        {"-1:a", false, {}},
        {"5:ab", false, {}},
        {"5:Home", false, {}},
        {"5:a,3:b", false, {}},  // ticks must not go back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<ScriptedKey> keys;
        EXPECT_EQ(parse_keys(c.list, keys), c.good);
        // A bad list must leave no keys behind, even when its first entry was good: `5:a,3:b`
        // fails at the second entry, and the key at tick 5 must not show up here.
        EXPECT_EQ(plain(keys), c.keys);
    }
}

// Times are `HH:MM:SS` with an optional fraction of exactly two digits, turned into seconds since
// midnight: 12:30:15 is 12 * 3600 + 30 * 60 + 15 = 45015. One-digit hours and one-digit fractions
// are refused, and 24:00:00 is already out of range.
TEST(OptionsTest, TimesOfDay) {
    struct Case {
        std::string text;
        bool good;
        double seconds;
    };
    const Case cases[] = {
        {"00:00:00", true, 0},          {"12:30:15", true, 45015}, {"23:59:59.99", true, 86399.99},
        {"07:05:03.50", true, 25503.5}, {"24:00:00", false, 0},    {"12:60:00", false, 0},
        {"12:00:60", false, 0},         {"1:00:00", false, 0},     {"12:00:00.5", false, 0},
        {"12-00-00", false, 0},         {"ab:cd:ef", false, 0},    {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at 0 because the bad cases expect 0 afterwards: a failed parse must not leave a
        // half-read time here.
        double seconds = 0;
        EXPECT_EQ(parse_time(c.text, seconds), c.good);
        EXPECT_DOUBLE_EQ(seconds, c.seconds);
    }
}

TEST(OptionsTest, GoodOptions) {
    struct Case {
        std::vector<std::string> args;
        // Looks only at the fields its case is about, so a new option doesn't disturb the older
        // cases.
        std::function<void(const HostOptions&)> check;
    };
    const Case cases[] = {
        {{},
         [](const HostOptions& o) {
             EXPECT_EQ(o.display, "");
             EXPECT_FALSE(o.virtual_clock);
             EXPECT_FALSE(o.run_ticks);
             EXPECT_TRUE(o.tail.empty());
         }},
        {{"--display=none", "--clock=virtual", "--time=23:59:59", "--run-ticks=40"},
         [](const HostOptions& o) {
             EXPECT_EQ(o.display, "none");
             EXPECT_TRUE(o.virtual_clock);
             // `value_or(0)` makes a missing start time fail the comparison instead of reading an
             // empty optional. 23:59:59 is 82800 + 3540 + 59 = 86399 seconds.
             EXPECT_DOUBLE_EQ(o.start_seconds.value_or(0), 86399);
             EXPECT_EQ(o.run_ticks, 40);
         }},
        {{"--scale=3", "--speed=0.5", "--keys=2:M", "--snapshot=a.png", "--text-dump=t",
          "--record=r.gif"},
         [](const HostOptions& o) {
             EXPECT_EQ(o.scale, 3);
             EXPECT_DOUBLE_EQ(o.speed, 0.5);
             EXPECT_EQ(plain(o.keys), (std::vector<Key>{{2, 'M', 0}}));
             EXPECT_EQ(o.snapshot, "a.png");
             EXPECT_EQ(o.text_dump, "t");
             EXPECT_EQ(o.record, "r.gif");
             // No `--record-size` was given here, so this pins the default.
             EXPECT_EQ(o.record_size, RecordSize::four_three);
         }},
        {{"--record=r.gif", "--record-size=native"},
         [](const HostOptions& o) { EXPECT_EQ(o.record_size, RecordSize::native); }},
        {{"--record-size=native", "--record-size=4:3"},
         [](const HostOptions& o) { EXPECT_EQ(o.record_size, RecordSize::four_three); }},
        {{"--display=terminal", "lang.txt", "--scale=2"},
         [](const HostOptions& o) {
             EXPECT_EQ(o.display, "terminal");
             // 0 stands for a scale that was not asked for, which shows that the `--scale=2` after
             // `lang.txt` was left alone.
             EXPECT_EQ(o.scale, 0);  // after the first argument, options are the tail's
             EXPECT_EQ(o.tail, (std::vector<std::string>{"lang.txt", "--scale=2"}));
         }},
        {{"--scale=2", "--", "--keys=x", "lang"},
         [](const HostOptions& o) {
             EXPECT_EQ(o.scale, 2);
             // `--` itself is dropped. `--keys=x` would be refused as an option, so its place in
             // the tail shows that nothing after `--` is parsed.
             EXPECT_EQ(o.tail, (std::vector<std::string>{"--keys=x", "lang"}));
         }},
        {{"--help"}, [](const HostOptions& o) { EXPECT_TRUE(o.help); }},
        {{"-h"}, [](const HostOptions& o) { EXPECT_TRUE(o.help); }},
        {{"-"}, [](const HostOptions& o) { EXPECT_EQ(o.tail, std::vector<std::string>{"-"}); }},
        {{"--version"}, [](const HostOptions& o) { EXPECT_TRUE(o.version); }},
        // A settings dialog writes the language file as an option.
        {{"--language=my lang.txt", "-root"},
         [](const HostOptions& o) {
             // The file name becomes a single tail entry with its space kept, just as if it had
             // been given as one plain argument.
             EXPECT_EQ(o.tail, std::vector<std::string>{"my lang.txt"});
             EXPECT_EQ(o.saver_target, SaverTarget::root);
             // `-root` turns the saver on by itself, without `--saver`.
             EXPECT_TRUE(o.saver);
         }},
        // The saver's rules in any host, without a window to draw in.
        {{"--display=terminal", "--saver", "lang.txt"},
         [](const HostOptions& o) {
             EXPECT_TRUE(o.saver);
             EXPECT_EQ(o.saver_target, SaverTarget::none);
             EXPECT_EQ(o.tail, std::vector<std::string>{"lang.txt"});
         }},
        {{"--fps", "lang.txt"},
         [](const HostOptions& o) {
             EXPECT_TRUE(o.show_fps);
             EXPECT_EQ(o.tail, std::vector<std::string>{"lang.txt"});
         }},
        {{"lang.txt", "-fps"}, [](const HostOptions& o) { EXPECT_TRUE(o.show_fps); }},
        {{"lang.txt"}, [](const HostOptions& o) { EXPECT_FALSE(o.show_fps); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        HostOptions options;
        // Not an `ASSERT`, so after a failed parse the field checks still run and the remaining
        // cases are still tried.
        EXPECT_EQ(set_host_args(c.args, options), "");
        c.check(options);
    }
}

TEST(OptionsTest, BadOptionsNameTheOption) {
    // The second text needs only to occur in the error. Most rows give just the option's name, so
    // its wording can change freely; rows with a longer phrase pin the wording too. The tick
    // 1099511627777 is one above the largest allowed, for `--run-ticks` and for every entry of
    // `--keys` alike.
    const std::pair<const char*, const char*> cases[] = {
        {"--display=tv", "--display"},
        {"--display", "--display"},
        {"--scale=0", "--scale"},
        {"--scale=17", "--scale"},
        {"--scale=2x", "--scale"},
        {"--scale=", "--scale"},
        {"--clock=fast", "--clock"},
        {"--time=25:00:00", "--time"},
        {"--time=01:00:00", "option --time: needs --clock=virtual"},
        {"--keys=5", "--keys"},
        {"--run-ticks=-1", "--run-ticks"},
        {"--run-ticks=1.5", "--run-ticks"},
        {"--run-ticks=1099511627777", "--run-ticks"},
        {"--run-ticks=9223372036854775807", "--run-ticks"},
        {"--keys=9223372036854775807:a", "--keys"},
        {"--keys=1:a,1099511627777:b", "--keys"},
        {"--speed=0.05", "--speed"},
        {"--speed=101", "--speed"},
        {"--speed=nan", "--speed"},
        {"--speed=fast", "--speed"},
        {"--speed=0x10", "--speed"},
        {"--speed= 5", "--speed"},
        {"--speed=1e1", "--speed"},
        {"--speed=+5", "--speed"},
        {"--speed=1.2.3", "--speed"},
        {"--snapshot", "--snapshot"},
        {"--record-size=16:9", "--record-size"},
        {"--help=1", "--help"},
        {"--language", "--language"},
        {"--language=", "--language"},
        // The language file named twice, as an option and as the tail.
        {"--language=other.txt", "option --language: the command tail names a file as well"},
        {"-fps=1", "unknown option -fps=1"},
        {"--frobnicate", "unknown option --frobnicate"},
        {"--Display=none", "unknown option --Display"},
        // One dash and no such file: not taken as the language file's name.
        {"-x", "unknown option -x"},
        {"-display=none", "unknown option -display=none"},
    };
    for (const auto& [arg, named] : cases) {
        SCOPED_TRACE(arg);
        HostOptions options;
        // The trailing `lang.txt` checks that an option lacking its `=` value doesn't take the
        // next argument: a bare `--snapshot` would otherwise succeed with that name. It is also
        // the second file that makes `--language=other.txt` clash.
        std::string error = set_host_args({arg, "lang.txt"}, options);
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
}

// The page's address knows its own few options, by the command line's own rows: the rest are
// unknown there, and the page's language parameter is unknown on the command line.
TEST(OptionsTest, ThePageTakesItsParametersOnly) {
    struct Case {
        std::vector<std::string> args;
        OptionPlace place;
        // The whole message, compared exactly, or empty for success. An unknown option is named
        // without its value: `--spead=2` is reported as `--spead`.
        std::string error;
    };
    const Case cases[] = {
        {{"--clock=virtual", "--run-ticks=5", "--time=01:00:00.00", "--keys=1:a", "--speed=2"},
         OptionPlace::page,
         ""},
        {{"--lang=russian"}, OptionPlace::page, ""},
        {{"--spead=2"}, OptionPlace::page, "unknown option --spead"},
        {{"--display=none"}, OptionPlace::page, "unknown option --display"},
        {{"--snapshot=/x.png"}, OptionPlace::page, "unknown option --snapshot"},
        {{"--help"}, OptionPlace::page, "unknown option --help"},
        {{"-root"}, OptionPlace::page, "unknown option -root"},
        {{"--lang=french"}, OptionPlace::page, "option --lang: must be english or russian"},
        {{"--run-ticks=-1"},
         OptionPlace::page,
         "option --run-ticks: must be a whole number of ticks from 0 to 1099511627776"},
        {{"--lang=russian"}, OptionPlace::command_line, "unknown option --lang"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args = c.args;
        // Parsing skips the program name in `argv[0]`. It has to go in before the pointers below
        // are taken, since inserting moves the strings.
        args.insert(args.begin(), "prog");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        HostOptions options;
        EXPECT_EQ(parse_host_options(static_cast<int>(argv.size()), argv.data(), options, c.place),
                  c.error);
    }
    // A repeated `--lang` replaces the earlier one, so the tail holds one file and not two.
    HostOptions options;
    std::string args[] = {"prog", "--lang=english", "--lang=russian"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
    ASSERT_EQ(parse_host_options(3, argv, options, OptionPlace::page), "");
    EXPECT_EQ(options.tail, std::vector<std::string>{"/data/russian.txt"});
}

// A file whose name starts with a dash is still the tail, as typed or in another case.
TEST(OptionsTest, AFileNamedWithADashIsTheTail) {
    TempDir dir;
    std::ofstream(dir / "-lang.txt") << "x";
    // The working directory belongs to the whole process, so it is kept here and put back at the
    // end for the tests that follow. The checks in between are `EXPECT`s, because an `ASSERT`
    // would return before that.
    std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    for (std::string name : {"-lang.txt", "-LANG.TXT"}) {
        HostOptions options;
        EXPECT_EQ(set_host_args({name}, options), "") << name;
        // The tail keeps the name as typed, even where the file on disk is spelled in the other
        // case.
        EXPECT_EQ(options.tail, std::vector<std::string>{name});
    }
    std::filesystem::current_path(start);
}

// The machine, capture and the host each receive their part of the command line at start.
TEST(OptionsTest, TheRunIsHandedWhatTheCommandLineSays) {
    HostOptions options;
    ASSERT_EQ(set_host_args(
                  {"--clock=virtual", "--time=01:00:00", "--speed=2", "--keys=4:x", "--run-ticks=9",
                   "--record=r.gif", "--record-size=native", "--display=window", "--scale=2",
                   "-fps", "-window-id", "0x20", "--", "a", "b"},
                  options),
              "");
    const RunSettings& run = run_settings();
    EXPECT_TRUE(run.virtual_clock);
    EXPECT_DOUBLE_EQ(run.start_seconds, 3600);
    EXPECT_DOUBLE_EQ(run.speed, 2);
    EXPECT_EQ(plain(run.keys), (std::vector<Key>{{4, 'x', 0}}));
    EXPECT_EQ(run.run_ticks, 9);
    EXPECT_EQ(run.tail, (std::vector<std::string>{"a", "b"}));
    // No `--saver` was given: the saver's own options, such as `-window-id`, switch it on.
    EXPECT_TRUE(run.screen_saver);
    EXPECT_TRUE(screen_saver_mode());
    EXPECT_EQ(run_settings_from(options, "/pictures").screenshot_folder, "/pictures");

    RecordSettings record = record_settings_from(options, "tavik");
    EXPECT_EQ(record.path, "r.gif");
    EXPECT_EQ(record.size, RecordSize::native);

    bool lost = false;
    HostSettings host = host_settings_from(options, "prog", [&lost] { lost = true; });
    EXPECT_EQ(host.display, "window");
    EXPECT_EQ(host.scale, 2);
    EXPECT_STREQ(host.program_name, "prog");
    EXPECT_TRUE(host.saver);
    EXPECT_FALSE(host.saver_root);
    // `-window-id` takes its value from the next argument, here in hexadecimal.
    EXPECT_EQ(host.saver_window, 0x20u);
    EXPECT_TRUE(host.show_fps);
    // Calls the handler through the settings to show that it was passed on. `lost` is captured by
    // reference and outlives `host`.
    host.display_lost();
    EXPECT_TRUE(lost);

    // A second command line must start afresh: neither the saver mode nor the key at tick 4 may
    // carry over.
    ASSERT_EQ(set_host_args({"lang.txt"}), "");
    EXPECT_FALSE(screen_saver_mode());
    EXPECT_TRUE(run_settings().keys.empty());
}

// The tail's entries are joined with single spaces, leading blanks are dropped and a-z become
// capitals, so `a` and `b` give `A B`. A tail of blanks alone gives the same empty argument as no
// tail.
TEST(OptionsTest, CommandArgumentIsTheUpperCasedTail) {
    struct Case {
        std::vector<std::string> args;
        std::string argument;
    };
    const Case cases[] = {
        {{"--display=none", "data/english.txt"}, "DATA/ENGLISH.TXT"},
        {{"--", "  Mixed-Case_1.txt"}, "MIXED-CASE_1.TXT"},
        {{"a", "b"}, "A B"},
        {{"\xD0\xB0z"}, "\xD0\xB0Z"},  // only a-z change
        {{"   "}, ""},
        {{"--display=none"}, ""},
        {{"--language=data/english.txt"}, "DATA/ENGLISH.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        HostOptions options;
        // Must succeed first, since `command_argument()` takes no parameters and reads what this
        // call stored.
        ASSERT_EQ(set_host_args(c.args, options), "");
        EXPECT_EQ(command_argument(), c.argument);
    }
}

}  // namespace
