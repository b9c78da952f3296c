// Screen-saver options: the forms a daemon passes the window in, and how the daemon's window
// is settled with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/host_options.h"
#include "launcher/settle_saver.h"
#include "platform/program.h"
#include "support/host_args.h"

namespace {

// Table-driven checks of how a window choice travels from command line to host. The first two
// tests feed argument lists to set_host_args, which fills a HostOptions and returns an error text,
// empty on success. The last one skips parsing: it fills the options by hand and passes them with
// the daemon's window string to settle_saver_window, which edits them in place and reports errors
// the same way. Rows build their own HostOptions, so no parsed option carries over from one to the
// next.
TEST(SaverOptions, WindowFormsAreTakenWhereverTheyStandAndNeverReachTheTail) {
    struct Case {
        std::vector<std::string> args;
        SaverTarget saver;
        uint64_t window_id;
        std::vector<std::string> tail;
    };
    // Ids are read as decimal or as hex after 0x or 0X, so "0X10" is 16 while "123" stays 123. A
    // bare "--" doesn't end the search: the -window-id after it is still taken, and the "--"
    // itself is dropped from the tail.
    const Case cases[] = {
        {{"--window-id=0x1a00003", "lang.txt"}, SaverTarget::window, 0x1a00003, {"lang.txt"}},
        {{"-window-id", "123", "lang.txt"}, SaverTarget::window, 123, {"lang.txt"}},
        {{"--display=window", "lang.txt", "-root"}, SaverTarget::root, 0, {"lang.txt"}},
        {{"--", "lang.txt", "-window-id", "0X10"}, SaverTarget::window, 16, {"lang.txt"}},
        {{"-root", "--speed=2", "a", "b"}, SaverTarget::root, 0, {"a", "b"}},
        {{"lang.txt"}, SaverTarget::none, 0, {"lang.txt"}},
        // xscreensaver 6 writes its hacks' options with two dashes.
        {{"lang.txt", "--root"}, SaverTarget::root, 0, {"lang.txt"}},
        {{"--window-id", "0x20", "lang.txt"}, SaverTarget::window, 32, {"lang.txt"}},
        {{"lang.txt", "-window-id=7"}, SaverTarget::window, 7, {"lang.txt"}},
        // The frame-rate options every hack takes are understood and left unused.
        {{"-fps", "--delay", "20000", "lang.txt", "--fps", "-delay=0", "-root"},
         SaverTarget::root,
         0,
         {"lang.txt"}},
        {{"-delay", "10", "lang.txt"}, SaverTarget::none, 0, {"lang.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        HostOptions options;
        // An assertion that stops the test, because the fields compared below mean little once
        // parsing has failed.
        ASSERT_EQ(set_host_args(c.args, options), "");
        EXPECT_EQ(options.saver_target, c.saver);
        EXPECT_EQ(options.window_id, c.window_id);
        EXPECT_EQ(options.tail, c.tail);
    }
    // This call passes no options object; the result is read through command_argument instead,
    // which shows that the program sees only its own argument, in upper case.
    set_host_args({"--display=none", "lang.txt", "-root"});
    EXPECT_EQ(command_argument(), "LANG.TXT");
}

// Zero, trailing letters, a prefix without digits, an empty or missing value and a negative number
// are all refused. 0x100000000 is 2^32, one more than 32 bits can hold, so the range is checked
// although the field has 64 bits.
TEST(SaverOptions, BadWindowIdsAreReported) {
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"--window-id=0"},
                                               {"--window-id=12ab"},
                                               {"--window-id=0x"},
                                               {"--window-id="},
                                               {"--window-id=0x100000000"},
                                               {"-window-id"},
                                               {"lang.txt", "-window-id", "x"},
                                               {"-window-id", "-5"},
                                               {"lang.txt", "--window-id"},
                                               {"--window-id=x", "lang.txt"}}) {
        HostOptions options;
        // Only the option's name is looked for, so the message may be reworded as long as it names
        // window-id.
        EXPECT_NE(set_host_args(args, options).find("window-id"), std::string::npos)
            << testing::PrintToString(args);
    }
    // The delay is left unused but its value is still checked: 0 passes in the first test, while
    // -1, a word or no value is an error.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"-delay"}, {"lang.txt", "--delay", "fast"}, {"--delay=-1"}}) {
        HostOptions options;
        EXPECT_NE(set_host_args(args, options).find("delay: needs a whole number"),
                  std::string::npos)
            << testing::PrintToString(args);
    }
}

// The daemon's XSCREENSAVER_WINDOW stands in for -root and for no option at all, never for a
// window named by option, and only where the machine would be shown in a window.
TEST(SaverOptions, TheDaemonsWindowIsSettledWithTheOptions) {
    struct Case {
        SaverTarget saver;
        uint64_t window_id;
        const char* display;
        // Null means the variable is unset; an empty string is expected to count as no window too,
        // not as a bad id.
        const char* daemon_window;
        SaverTarget settled;
        uint64_t settled_id;
        // When true, the settled columns are not compared.
        bool error;
    };
    using S = SaverTarget;
    const Case cases[] = {
        {S::none, 0, "", "0x2a", S::window, 42, false},
        {S::root, 0, "window", "0x2a", S::window, 42, false},
        {S::window, 7, "", "0x2a", S::window, 7, false},
        {S::root, 0, "", nullptr, S::root, 0, false},
        {S::none, 0, "", "", S::none, 0, false},
        {S::none, 0, "none", "0x2a", S::none, 0, false},
        {S::none, 0, "overlay", "0x2a", S::none, 0, false},
        {S::none, 0, "", "junk", S::none, 0, true},
        {S::root, 0, "terminal", nullptr, S::root, 0, true},
        {S::window, 7, "fullscreen", nullptr, S::window, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.saver) << " " << c.display << " "
                                        << (c.daemon_window ? c.daemon_window : "unset"));
        HostOptions options;
        options.saver_target = c.saver;
        options.window_id = c.window_id;
        options.display = c.display;
        std::string error = settle_saver_window(options, c.daemon_window);
        EXPECT_EQ(!error.empty(), c.error) << error;
        // What the options hold after an error is left open, so the checks below apply to
        // successful rows only.
        if (c.error) continue;
        EXPECT_EQ(options.saver_target, c.settled);
        // The overlay keeps the saver's rules with no window to draw in.
        EXPECT_EQ(options.saver, c.settled != S::none || std::string(c.display) == "overlay");
        EXPECT_EQ(options.window_id, c.settled_id);
        if (c.settled != S::none)
            EXPECT_EQ(options.display, "window");
        else
            EXPECT_EQ(options.display, c.display);
    }
}

}  // namespace
