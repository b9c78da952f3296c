/*
 * Holds the host options and window keys as tables, with the lookups that pick rows out of them.
 * Each option row joins a name, value text and help to a handler, which checks the value, stores
 * what it keeps in HostOptions and returns an empty text, or returns the reason for refusing. The
 * help and the page's parameter list are written from the same rows, so an option added here
 * appears there too. A handler sees one value at a time, so rules between options, such as --time
 * needing --clock=virtual, are not checked here. The option rows are built at start-up, so another
 * file's static initialiser must not rely on them.
 */
#include "launcher/option_table.h"

#include "launcher/choose_host.h"
#include "launcher/option_values.h"
#include "platform/clock.h"

namespace {

// An option's value by name.
template <class Value>
struct Choice {
    std::string_view name;
    Value value;
};

// The names in these tables are written out again in the value text and the refusal of the rows
// that use them, so a new choice has to be added in all three places.
constexpr Choice<bool> virtual_clock_choices[] = {{"real", false}, {"virtual", true}};
constexpr Choice<RecordSize> record_size_choices[] = {{"4:3", RecordSize::four_three},
                                                      {"native", RecordSize::native}};
// TerminalColours::automatic has no name here: it is HostOptions' default and is had by leaving
// the option out. The same holds for the terminal pixels.
constexpr Choice<TerminalColours> terminal_colour_choices[] = {{"24bit", TerminalColours::direct},
                                                               {"256", TerminalColours::palette256},
                                                               {"16", TerminalColours::ansi16},
                                                               {"mono", TerminalColours::mono}};
constexpr Choice<TerminalPixels> terminal_pixel_choices[] = {{"blocks", TerminalPixels::blocks},
                                                             {"sixel", TerminalPixels::sixel},
                                                             {"kitty", TerminalPixels::kitty}};

// The value named `value` among `choices` into `chosen`; false, leaving it, when none is.
template <class Value, size_t count>
bool parse_choice(std::string_view value, const Choice<Value> (&choices)[count], Value& chosen) {
    // Names must match exactly, case included. For "256" the loop passes over "24bit", matches the
    // second entry and stores TerminalColours::palette256.
    for (const Choice<Value>& choice : choices) {
        if (choice.name != value) continue;
        chosen = choice.value;
        return true;
    }
    // Since chosen is untouched, a refused value leaves the HostOptions field as it was, such as
    // virtual_clock still false.
    return false;
}

// An option that takes no value: it is on once given.
std::string set_flag(bool& flag) {
    // There is no way to switch a flag off again; giving it twice is the same as giving it once.
    flag = true;
    return "";
}

// An option whose value is a name kept as given: a file or a folder.
std::string keep_text(std::string_view value, std::string& text) {
    // Assigning the view copies its characters into the string, so the option outlives the
    // argument it was read from. Nothing checks here that the file or folder exists or can be
    // written.
    text = value;
    return "";
}

// The hosts --display names, as help shows them ("window|fullscreen|terminal|none"), from the
// launcher's table of hosts.
std::string_view display_value() {
    // The row keeps only a view, so the joined text must live as long as the table does; a plain
    // local string would leave the view dangling.
    static const std::string names = display_names("|", "|");
    return names;
}

std::string choose_display(std::string_view value, HostOptions& options) {
    // The check and the list in the refusal both come from the table of hosts, so a new host needs
    // no change here. A refused name leaves options.display alone.
    if (!is_display_name(value)) return "must be " + display_names(", ", " or ");
    options.display = value;
    return "";
}

// The language files the page holds, by the name its address gives them.
constexpr std::string_view page_languages[] = {"english", "russian"};
// This text, page_languages and the refusal in choose_page_language each spell out the languages,
// so all three change together.
constexpr std::string_view page_language_value = "english|russian";

// The page's language NAME is its file /data/NAME.txt, the tail as the command line gives it.
std::string choose_page_language(std::string_view value, HostOptions& options) {
    // Only a listed name becomes a path, so the address cannot name another file: "russian" gives
    // "/data/russian.txt". It lands in the same field that --language fills.
    for (std::string_view language : page_languages) {
        if (language != value) continue;
        options.language = "/data/" + std::string(language) + ".txt";
        return "";
    }
    return "must be english or russian";
}

// Not constexpr only for the names of the hosts, which come from their table.
const OptionRow rows[] = {
    {"display", display_value(), OptionForm::long_form, choose_display,
     "how the screen is shown (default: a window when a display can be opened, else the "
     "terminal when output is a terminal, else none)"},
    {"scale", "N", OptionForm::long_form,
     [](std::string_view v, HostOptions& o) -> std::string {
         // The number is read as 64 bits and held to 1 to 16 before the cast, so the int cannot
         // overflow. 0 is refused because HostOptions uses it for no scale asked for.
         int64_t number = 0;
         if (!parse_whole_number(v, number) || number < 1 || number > 16)
             return "must be a whole number from 1 to 16";
         o.scale = static_cast<int>(number);
         return "";
     },
     "window size as a multiple of 640x480 (default: the largest that fits the screen with room "
     "to spare)"},
    {"keep-awake", "", OptionForm::long_form,
     [](std::string_view, HostOptions& o) { return set_flag(o.keep_awake); },
     "keep the desktop's screen saver and screen blanking off while the window is open (by "
     "default the desktop may blank and lock the screen as it would without the window)"},
    {"clock",
     "real|virtual",
     OptionForm::long_form,
     [](std::string_view v, HostOptions& o) -> std::string {
         return parse_choice(v, virtual_clock_choices, o.virtual_clock) ? ""
                                                                        : "must be real or virtual";
     },
     "real time (default) or deterministic time for tests",
     OptionUse::every_program,
     {},
     OptionPlace::everywhere},
    {"time",
     "HH:MM:SS.hh",
     OptionForm::long_form,
     [](std::string_view v, HostOptions& o) -> std::string {
         // Parsed into a local first, so a malformed time leaves start_seconds unset instead of
         // half written.
         double seconds = 0;
         if (!parse_time(v, seconds)) return "must be HH:MM:SS.hh";
         o.start_seconds = seconds;
         return "";
     },
     "time of day at start for the virtual clock (needs --clock=virtual)",
     OptionUse::every_program,
     {},
     OptionPlace::everywhere},
    {"keys",
     "TICK:KEY,...",
     OptionForm::long_form,
     [](std::string_view v, HostOptions& o) -> std::string {
         // The upper limit in the refusal is taken from the constant that --run-ticks also uses,
         // so the two messages follow it when it changes.
         return parse_keys(v, o.keys) ? ""
                                      : "must be a list of TICK:KEY, TICK from 0 to " +
                                            std::to_string(max_option_ticks);
     },
     "scripted keys; KEY is a character or {key_names}, the last four the window keys below; "
     "headless, a run left frozen with no key due ends",
     OptionUse::every_program,
     {},
     OptionPlace::everywhere},
    {"run-ticks",
     "T",
     OptionForm::long_form,
     [](std::string_view v, HostOptions& o) -> std::string {
         // 0 is accepted and differs from leaving the option out, which keeps run_ticks empty.
         // Negative counts and those above max_option_ticks are refused.
         int64_t number = 0;
         if (!parse_whole_number(v, number) || number < 0 || number > max_option_ticks)
             return "must be a whole number of ticks from 0 to " + std::to_string(max_option_ticks);
         o.run_ticks = number;
         return "";
     },
     "end after T clock ticks ({tick_rate} a second)",
     OptionUse::every_program,
     {},
     OptionPlace::everywhere},
    {"snapshot", "FILE.png", OptionForm::long_form,
     [](std::string_view v, HostOptions& o) { return keep_text(v, o.snapshot); },
     "write the screen as PNG when the program ends"},
    {"text-dump", "FILE", OptionForm::long_form,
     [](std::string_view v, HostOptions& o) { return keep_text(v, o.text_dump); },
     "write the text grid as UTF-8 when the program ends"},
    {"record", "FILE.gif", OptionForm::long_form,
     [](std::string_view v, HostOptions& o) { return keep_text(v, o.record); },
     "record one frame per tick"},
    {"record-size", "4:3|native", OptionForm::long_form,
     [](std::string_view v, HostOptions& o) -> std::string {
         return parse_choice(v, record_size_choices, o.record_size) ? "" : "must be 4:3 or native";
     },
     "recorded frames at 640x480 as the window shows every mode (default), or at each mode's "
     "own resolution"},
    {"speed",
     "X",
     OptionForm::long_form,
     [](std::string_view v, HostOptions& o) -> std::string {
         // Both ends of the range are allowed. The check uses the constants, but the refusal and
         // the help write 0.1 and 100 as text, so changing a limit means editing those as well.
         double real = 0;
         if (!parse_real(v, real) || real < slowest_speed || real > fastest_speed)
             return "must be a number from 0.1 to 100";
         o.speed = real;
         return "";
     },
     "run the real clock X times as fast (0.1 to 100)",
     OptionUse::every_program,
     {},
     OptionPlace::everywhere},
    {"terminal-colours", "24bit|256|16|mono", OptionForm::long_form,
     [](std::string_view v, HostOptions& o) -> std::string {
         return parse_choice(v, terminal_colour_choices, o.terminal_colours)
                    ? ""
                    : "must be 24bit, 256, 16 or mono";
     },
     "colours sent to the terminal (default: what its terminfo entry and COLORTERM say)"},
    {"terminal-pixels", "blocks|sixel|kitty", OptionForm::long_form,
     [](std::string_view v, HostOptions& o) -> std::string {
         return parse_choice(v, terminal_pixel_choices, o.terminal_pixels)
                    ? ""
                    : "must be blocks, sixel or kitty";
     },
     "graphics as character blocks, sixel pixels or kitty graphics pixels (default: kitty "
     "graphics or sixel when the terminal answers that it shows them)"},
    {"language", "FILE", OptionForm::long_form,
     [](std::string_view v, HostOptions& o) { return keep_text(v, o.language); },
     "run with FILE, as when FILE ends the command line; for a screen-saver settings dialog, "
     "which writes options only",
     OptionUse::command_tail},
    {"lang",
     page_language_value,
     OptionForm::long_form,
     choose_page_language,
     "the language of the texts",
     OptionUse::command_tail,
     {},
     OptionPlace::page},
    {"settings", "DIR", OptionForm::long_form,
     [](std::string_view v, HostOptions& o) { return keep_text(v, o.settings); },
     "keep {settings_file} in DIR and run there; DIR is created if needed and seeded with the "
     "installed {settings_file} (run from the build folder, the source tree's) when it has none "
     "(an existing one is never replaced). File names on the command line still mean the start "
     "folder. Default: the current folder when it holds {settings_file}, else "
     "$XDG_CONFIG_HOME/{program} (~/.config/{program} when XDG_CONFIG_HOME is unset)",
     OptionUse::settings_file},
    {"saver", "", OptionForm::long_form,
     [](std::string_view, HostOptions& o) { return set_flag(o.saver); },
     "the screen saver's rules, in any host: any key, mouse button or pointer motion ends the "
     "program with status 0, a show that would wait for a key at its end starts again, and the "
     "pointer is hidden; -root and the window of a screen-saver daemon imply it"},
    {"root", "", OptionForm::saver,
     [](std::string_view, HostOptions& o) -> std::string {
         // The target alone is not enough: saver carries the rule that any input ends the run. The
         // empty help makes this row share the next one's line as "-root, -window-id ID", so the
         // two rows must stay together in this order.
         o.saver_target = SaverTarget::root;
         o.saver = true;
         return "";
     },
     ""},
    {"window-id", "ID", OptionForm::saver,
     [](std::string_view v, HostOptions& o) -> std::string {
         // saver_target is shared with -root, so whichever of the two is applied last decides the
         // target.
         o.saver_target = SaverTarget::window;
         o.saver = true;
         return parse_window_id(v, o.window_id) ? "" : "needs an X window id";
     },
     "screen-saver mode: draw into the root window (or the window in XSCREENSAVER_WINDOW), or "
     "the X window ID; any key or mouse button ends the program. Also with two dashes and as "
     "--window-id=ID"},
    {"fps", "", OptionForm::saver,
     [](std::string_view, HostOptions& o) { return set_flag(o.show_fps); },
     "show the frame rate in the window; also --fps"},
    {"delay", "N", OptionForm::saver,
     [](std::string_view v, HostOptions&) -> std::string {
         // The clock paces the frames, so a daemon's delay is checked and left unused.
         int64_t microseconds = 0;
         // The value is still parsed, so text or a negative number is refused, but the result is
         // dropped and HostOptions is not touched.
         return parse_whole_number(v, microseconds) && microseconds >= 0
                    ? ""
                    : "needs a whole number of microseconds";
     },
     "accepted and unused: the clock paces the frames"},
    {"help", "", OptionForm::long_form,
     [](std::string_view, HostOptions& o) { return set_flag(o.help); }, "",
     OptionUse::every_program, "h"},
    {"version", "", OptionForm::long_form,
     [](std::string_view, HostOptions& o) { return set_flag(o.version); },
     "this text; the version"},
};

// Rows print in this order, and one without help lends its name to the next: "Alt+Enter, F11"
// share "toggle fullscreen". The last row therefore needs a help text, or its name would never be
// printed.
constexpr HostKeyRow host_keys[] = {
    {"Alt+Enter", ""},
    {"F11", "toggle fullscreen"},
    {"F12",
     "save the screen as PNG in $XDG_PICTURES_DIR (else the current folder), named after the "
     "program and the time"},
    {"F10", "start recording the screen as GIF, named as F12 names screenshots; F10 again stops"},
    {"F9", "freeze the machine at the start of the next tick (clock and keys stop); F9 resumes"},
    {"Right", ""},
    {"Left",
     "while frozen (else the program's): one tick on; one tick back, the picture of that tick "
     "as the run showed it (vortelan, rebuilt from its start; tavik cannot step back)"},
    {"F7", ""},
    {"F8",
     "step the real clock's speed down, up: 0.1, 0.125, 0.25, 0.5, 1, 2, 4, ... 64, 100 times "
     "the PC's"},
    {"F6", "back to the PC's own speed (1x)"},
};

}  // namespace

// The help texts come out with placeholders such as {program} still in them; print_options fills
// them in. A new placeholder needs an entry there, or it is printed as it stands.
std::span<const OptionRow> option_table() { return rows; }

// A row for everywhere fits any place, so clock is found on the command line and on the page,
// while lang is found on the page only.
bool option_is_in(const OptionRow& row, OptionPlace place) {
    return row.place == place || row.place == OptionPlace::everywhere;
}

// The name comes without its dashes, and the form must match too: "fps" is found as
// OptionForm::saver but not as long_form. The pointer refers to the static table, so it stays
// valid and is not the caller's to free.
const OptionRow* find_option(std::string_view name, OptionForm form, OptionPlace place) {
    for (const OptionRow& row : rows)
        if (row.name == name && row.form == form && option_is_in(row, place)) return &row;
    // Null stands for an unknown name as well as for a known one asked for in the wrong form or
    // place.
    return nullptr;
}

// The first row with OptionUse::command_tail in that place is taken as the language option. A row
// of another kind given that use would be returned instead if it stood earlier in the table.
std::string_view language_option_name(OptionPlace place) {
    for (const OptionRow& row : rows)
        if (row.use == OptionUse::command_tail && option_is_in(row, place)) return row.name;
    return {};
}

// Rows without a short name hold an empty one, so without the check for an empty name an empty
// argument would match the first of them.
const OptionRow* find_short_option(std::string_view name) {
    for (const OptionRow& row : rows)
        if (!name.empty() && row.short_name == name) return &row;
    return nullptr;
}

// The row's own form decides the dashes: "-root" but "--scale". Other spellings that the help
// mentions, such as --fps, are not produced here.
std::string option_spelling(const OptionRow& row) {
    return (row.form == OptionForm::saver ? "-" : "--") + std::string(row.name);
}

// The program's own description decides: one with no settings file does not get --settings, and
// one with an empty usage text does not get --language or lang. The usage pointer is read
// unchecked, so it must not be null.
bool option_is_for(const OptionRow& row, const ProgramInfo& info) {
    switch (row.use) {
        case OptionUse::every_program:
            return true;
        case OptionUse::settings_file:
            return info.settings_file != nullptr;
        case OptionUse::command_tail:
            return *info.usage != '\0';
    }
    // The switch has no default, which lets a compiler warn when a new OptionUse is left out; such
    // a row would end here and count as being for every program.
    return true;
}

std::span<const HostKeyRow> host_key_table() { return host_keys; }
