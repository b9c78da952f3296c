// The options that override what the terminal host finds out.
#include <gtest/gtest.h>

#include "support/host_args.h"

namespace {

TEST(TerminalOptions, ColoursAndPixelsOverrideWhatIsFound) {
    struct Case {
        const char* arg;
        TerminalColours colours;
        TerminalPixels pixels;
    };
    // Stands for the field an argument must leave alone: a colours row also checks that pixels
    // stay automatic, and the other way round. The --display=terminal row expects both, so
    // automatic has to be the default too.
    constexpr auto any_colours = TerminalColours::automatic;
    constexpr auto any_pixels = TerminalPixels::automatic;
    const Case cases[] = {
        {"--terminal-colours=24bit", TerminalColours::direct, any_pixels},
        {"--terminal-colours=256", TerminalColours::palette256, any_pixels},
        {"--terminal-colours=16", TerminalColours::ansi16, any_pixels},
        {"--terminal-colours=mono", TerminalColours::mono, any_pixels},
        {"--terminal-pixels=blocks", any_colours, TerminalPixels::blocks},
        {"--terminal-pixels=sixel", any_colours, TerminalPixels::sixel},
        {"--terminal-pixels=kitty", any_colours, TerminalPixels::kitty},
        {"--display=terminal", any_colours, any_pixels},
    };
    for (const Case& c : cases) {
        // Fresh for each row, or the mono set by the fourth row would still be there when the
        // blocks row expects automatic colours.
        HostOptions options;
        // An empty string means the arguments were accepted; on an error the assertion ends the
        // whole test, so the later rows and the bad arguments are not tried.
        ASSERT_EQ(set_host_args({c.arg, "lang.txt"}, options), "") << c.arg;
        EXPECT_EQ(options.terminal_colours, c.colours) << c.arg;
        EXPECT_EQ(options.terminal_pixels, c.pixels) << c.arg;
    }
    struct Bad {
        const char* arg;
        const char* error;
    };
    // Covers a value outside the list, an option with no value, and a listed word in the wrong
    // case, since values match case-sensitively. Messages are compared whole, so rewording one
    // means changing it here.
    const Bad bad[] = {
        {"--terminal-colours=8", "option --terminal-colours: must be 24bit, 256, 16 or mono"},
        {"--terminal-colours", "option --terminal-colours: needs a value"},
        {"--terminal-pixels=iterm", "option --terminal-pixels: must be blocks, sixel or kitty"},
        {"--terminal-pixels=Sixel", "option --terminal-pixels: must be blocks, sixel or kitty"},
    };
    for (const Bad& c : bad) EXPECT_EQ(set_host_args({c.arg, "lang.txt"}), c.error);
}

}  // namespace
