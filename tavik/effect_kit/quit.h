// The player's one way to end: back to the text screen, then the end of the program.
#pragma once

// Switches to the 80x25 text mode, clears it and ends the program; never returns.
[[noreturn]] void quit_player();
