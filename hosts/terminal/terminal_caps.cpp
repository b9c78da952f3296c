/*
 * Collects what the environment, the terminfo database and the C library say of the terminal into
 * one TerminalFacts, then answers questions from that struct alone. Only read_terminal_facts and
 * its helpers touch the process's surroundings; the decisions below it take the facts by const
 * reference and keep no state. The last four functions search raw bytes for the terminal's replies
 * to queries and do no reading or writing themselves.
 */
#include "hosts/terminal/terminal_caps.h"

#include <langinfo.h>
#include <locale.h>
#include <term.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The lower-cased letters and digits of text: "UTF-8" and "utf8" both become "utf8".
std::string folded(std::string_view text) {
    std::string out;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void read_terminfo(TerminalFacts& facts) {
    int error = 0;
    // Given a place for the error, setupterm returns on failure instead of printing a message and
    // ending the program. The early return leaves the defaults: not found, -1 colours.
    if (facts.term.empty() || setupterm(facts.term.c_str(), -1, &error) != 0) return;
    facts.terminfo_found = true;
    facts.terminfo_colours = tigetnum(const_cast<char*>("colors"));
    // tigetflag gives -1 for a name that is not a boolean capability, so only a positive answer
    // counts.
    for (const char* flag : {"RGB", "Tc"})
        if (tigetflag(const_cast<char*>(flag)) > 0) facts.terminfo_direct = true;
    del_curterm(cur_term);
}

void read_locale(TerminalFacts& facts) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        facts.locale_name = environment(name);
        if (!facts.locale_name.empty()) break;
    }
    // A locale object of its own: the program's global locale stays "C".
    locale_t locale = newlocale(LC_CTYPE_MASK, facts.locale_name.c_str(), nullptr);
    if (!locale) return;
    // The name is copied into the string before freelocale, which may invalidate the memory it
    // points to.
    facts.locale_codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
}

}  // namespace

TerminalFacts read_terminal_facts() {
    TerminalFacts facts;
    facts.term = environment("TERM");
    facts.colorterm = environment("COLORTERM");
    facts.multiplexer = !environment("TMUX").empty() || !environment("STY").empty();
    read_terminfo(facts);
    read_locale(facts);
    return facts;
}

// COLORTERM is asked before terminfo, so "truecolor" gives 24-bit colour even when TERM has no
// entry. Counts between the steps round down: 88 colours become ansi16, and -1 ends as mono.
TerminalColours choose_colours(const TerminalFacts& facts, TerminalColours chosen) {
    if (chosen != TerminalColours::automatic) return chosen;
    if (facts.colorterm == "truecolor" || facts.colorterm == "24bit")
        return TerminalColours::direct;
    if (!facts.terminfo_found) return TerminalColours::mono;
    if (facts.terminfo_direct || facts.terminfo_colours >= 0x1000000)
        return TerminalColours::direct;
    if (facts.terminfo_colours >= 256) return TerminalColours::palette256;
    if (facts.terminfo_colours >= 8) return TerminalColours::ansi16;
    return TerminalColours::mono;
}

bool locale_is_utf8(const TerminalFacts& facts) {
    if (!facts.locale_codeset.empty()) return folded(facts.locale_codeset) == "utf8";
    size_t dot = facts.locale_name.find('.');
    if (dot == std::string::npos) return false;
    std::string_view codeset = std::string_view(facts.locale_name).substr(dot + 1);
    // A modifier after @ is cut off: "de_DE.UTF-8@euro" leaves "UTF-8". Without one, find gives
    // npos and substr keeps the whole rest.
    return folded(codeset.substr(0, codeset.find('@'))) == "utf8";
}

bool terminal_has_title(const TerminalFacts& facts) {
    return facts.term != "linux" && facts.term.rfind("linux-", 0) != 0;
}

bool may_ask_for_kitty_graphics(const TerminalFacts& facts) {
    bool multiplexer_term = facts.term.rfind("screen", 0) == 0 || facts.term.rfind("tmux", 0) == 0;
    return !facts.multiplexer && !multiplexer_term;
}

size_t find_attributes_reply(std::string_view bytes) {
    for (size_t start = bytes.find("\x1b[?"); start != std::string_view::npos;
         start = bytes.find("\x1b[?", start + 1)) {
        size_t at = start + 3;
        while (at < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[at])) || bytes[at] == ';'))
            ++at;
        // Other sequences with the same start, such as ESC [ ? 25 h, fail here and the search
        // moves on. A reply cut off before its c is not reported.
        if (at < bytes.size() && bytes[at] == 'c') return start;
    }
    return std::string_view::npos;
}

bool attributes_list_sixel(std::string_view reply) {
    size_t start = find_attributes_reply(reply);
    if (start == std::string_view::npos) return false;
    std::string_view list = reply.substr(start + 3, reply.find('c', start) - start - 3);
    // The first number is the terminal's class, the rest its features.
    size_t at = list.find(';');
    while (at != std::string_view::npos) {
        size_t next = list.find(';', at + 1);
        // Whole numbers are compared, so in "62;14;4" the 14 does not match but the final 4 does.
        if (list.substr(at + 1, next == std::string_view::npos ? next : next - at - 1) == "4")
            return true;
        at = next;
    }
    return false;
}

std::string_view find_kitty_graphics_reply(std::string_view bytes) {
    constexpr std::string_view opening = "\x1b_Gi=31";
    for (size_t start = bytes.find(opening); start != std::string_view::npos;
         start = bytes.find(opening, start + 1)) {
        size_t after = start + opening.size();
        // Rules out longer ids such as i=310.
        if (after < bytes.size() && bytes[after] != ';' && bytes[after] != ',') continue;
        size_t end = bytes.find("\x1b\\", after);
        // No later opening could be complete either, as this search already ran to the end of
        // bytes.
        if (end == std::string_view::npos) return {};
        return bytes.substr(start, end + 2 - start);
    }
    return {};
}

bool kitty_graphics_accepted(std::string_view reply) {
    std::string_view ending = ";OK\x1b\\";
    return reply.size() >= ending.size() && reply.substr(reply.size() - ending.size()) == ending;
}
