// What a terminal can show, decided from what it and the environment say of it. The decisions
// are plain functions of those answers, so that tests can ask them with made-up answers.
#pragma once

#include <string>
#include <string_view>

#include "hosts/host_settings.h"

// What the environment and the terminfo entry of TERM say.
struct TerminalFacts {
    std::string term;              // TERM, "" when unset
    std::string colorterm;         // COLORTERM, "" when unset
    bool terminfo_found = false;   // TERM named an entry the terminfo database holds
    int terminfo_colours = -1;     // its "colors", -1 when absent
    bool terminfo_direct = false;  // its RGB or Tc flag: 24-bit colour
    std::string locale_name;       // LC_ALL, else LC_CTYPE, else LANG
    std::string locale_codeset;    // what the C library says of it, "" when not installed
    bool multiplexer = false;      // TMUX or STY set: inside tmux or GNU screen
};

// What the host sends.
struct TerminalCaps {
    TerminalColours colours = TerminalColours::mono;
    bool utf8 = false;
    TerminalPixels pixels = TerminalPixels::blocks;
};

// The facts of this process's environment: TERM through terminfo, COLORTERM, the locale.
TerminalFacts read_terminal_facts();
// 24-bit colour when COLORTERM or terminfo says so, else the 256, 16 (8 counts as 16: those
// terminals show the bright ones too) or no colours terminfo names; a user's choice wins.
TerminalColours choose_colours(const TerminalFacts& facts, TerminalColours chosen);
// Whether the locale's character set is UTF-8: the C library's answer, or, for a locale that is
// not installed here (common over ssh), the codeset its name ends in.
bool locale_is_utf8(const TerminalFacts& facts);
// Whether the terminal has a title to set (the xterm title sequence): every terminal but the Linux
// console, which has none and would print what follows the sequence's start.
bool terminal_has_title(const TerminalFacts& facts);
// Whether the kitty graphics query may be sent: tmux takes it for a pane title and screen for
// its status line, so neither inside them (by TMUX, STY or a TERM of screen or tmux) nor where
// they answer for the terminal.
bool may_ask_for_kitty_graphics(const TerminalFacts& facts);
// Whether a reply to the primary device attributes query (ESC [ c) lists sixel graphics (4).
bool attributes_list_sixel(std::string_view reply);
// Where a complete device attributes reply (ESC [ ? ... c) starts in bytes, npos when none.
size_t find_attributes_reply(std::string_view bytes);

// The kitty graphics protocol's query: a one-pixel image the terminal checks and does not keep.
// A terminal that shows the protocol's images answers it; others pass over it.
inline constexpr std::string_view kitty_graphics_query =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// The first complete reply to that query (ESC _ G i=31 ... ESC \) in bytes, a part of them;
// empty when none.
std::string_view find_kitty_graphics_reply(std::string_view bytes);
// Whether a reply to that query says the image would be shown ("OK"), not an error.
bool kitty_graphics_accepted(std::string_view reply);
