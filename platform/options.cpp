/*
 * Turns the command line into a HostOptions and keeps the copy that host_options hands out.
 * parse_host_options walks the arguments in two loops, first the options, then the command tail,
 * and offers arguments to the screen-saver parser before apply_option or the tail gets them.
 * Helpers report failure by a false result or by a message, where an empty string means success,
 * and the first message ends the walk before anything is stored. Separate entry points settle
 * which window a saver draws in and find the folder for pictures.
 */
#include "platform/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/quick_service_point.h"
#include "platform/settings_folder.h"

namespace {

// Replaced only by set_host_options, so a command line that fails to parse leaves it as it was.
HostOptions current_options;

// The whole text must be the number: from_chars takes no leading space or plus sign and reports
// overflow as an error. "12x" returns false but has already put 12 into value, so callers may use
// value only after true.
bool parse_int(std::string_view text, int64_t& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool parse_real(std::string_view text, double& value) {
    if (text.empty() || text.size() > 32) return false;
    // strtod needs a terminating NUL, which a string_view does not promise, hence the copy.
    std::string copy(text);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    // The comparison of value with itself is false only for NaN, which strtod would accept by
    // name. Infinity passes here and is left to the caller's range check.
    return end == copy.c_str() + copy.size() && value == value;
}

// Matches a named key exactly, case included, else takes one printable ASCII character with scan
// code 0: "A" gives 65 and 0. The key may be written even when the result is false, so the caller
// must drop it then.
bool parse_key_name(std::string_view name, ScriptedKey& key) {
    struct Named {
        std::string_view name;
        PcKey key;
    };
    static constexpr Named named[] = {
        {"Space", pc_key::space}, {"Esc", pc_key::esc},     {"Enter", pc_key::enter},
        {"Comma", pc_key::comma}, {"Up", pc_key::up},       {"Down", pc_key::down},
        {"Left", pc_key::left},   {"Right", pc_key::right}, {"Backspace", pc_key::backspace},
        {"Tab", pc_key::tab},
    };
    for (const Named& n : named) {
        if (name == n.name) {
            key.ascii = n.key.ascii;
            key.scan = n.key.scan;
            return true;
        }
    }
    if (name.size() != 1) return false;
    key.ascii = static_cast<uint8_t>(name[0]);
    key.scan = 0;
    return key.ascii >= 32 && key.ascii < 127;
}

// An option's value by name.
template <class Value>
struct Choice {
    std::string_view name;
    Value value;
};

// The names in these tables are repeated in the error messages of apply_option; a new choice has
// to be added in both places.
constexpr Choice<DisplayKind> display_choices[] = {{"window", DisplayKind::window},
                                                   {"fullscreen", DisplayKind::fullscreen},
                                                   {"terminal", DisplayKind::terminal},
                                                   {"none", DisplayKind::none}};
constexpr Choice<bool> virtual_clock_choices[] = {{"real", false}, {"virtual", true}};
constexpr Choice<RecordSize> record_size_choices[] = {{"4:3", RecordSize::four_three},
                                                      {"native", RecordSize::native}};
constexpr Choice<TerminalColours> terminal_colour_choices[] = {{"24bit", TerminalColours::direct},
                                                               {"256", TerminalColours::palette256},
                                                               {"16", TerminalColours::ansi16},
                                                               {"mono", TerminalColours::mono}};
constexpr Choice<TerminalPixels> terminal_pixel_choices[] = {{"blocks", TerminalPixels::blocks},
                                                             {"sixel", TerminalPixels::sixel}};

// The value named `value` among `choices` into `chosen`; false, leaving it, when none is.
template <class Value, size_t count>
bool parse_choice(std::string_view value, const Choice<Value> (&choices)[count], Value& chosen) {
    for (const Choice<Value>& choice : choices) {
        if (choice.name != value) continue;
        chosen = choice.value;
        return true;
    }
    return false;
}

// Applies one "--name=value" option; returns the error message or "".
std::string apply_option(std::string_view name, std::string_view value, bool has_value,
                         HostOptions& options) {
    // Each name here needs a branch below: a listed name without one would fall through to the end
    // and be accepted with no effect.
    static constexpr std::string_view known[] = {
        "help",     "version",          "display",         "scale",       "clock",    "time",
        "keys",     "run-ticks",        "snapshot",        "text-dump",   "record",   "speed",
        "settings", "terminal-colours", "terminal-pixels", "record-size", "language",
    };
    // An unknown name is reported as such, value or not.
    if (std::find(std::begin(known), std::end(known), name) == std::end(known))
        return "unknown option --" + std::string(name);
    auto bad = [&](std::string_view why) {
        return "option --" + std::string(name) + ": " + std::string(why);
    };
    if (name == "help" || name == "version") {
        // Even "--help=" counts as having a value and is refused.
        if (has_value) return bad("takes no value");
        (name == "help" ? options.help : options.version) = true;
        return "";
    }
    // Values must be attached with "=": "--scale 2" fails here, whereas the saver options also
    // accept the next argument.
    if (!has_value || value.empty()) return bad("needs a value");
    int64_t number = 0;
    double real = 0;
    if (name == "display") {
        if (!parse_choice(value, display_choices, options.display))
            return bad("must be window, fullscreen, terminal or none");
    } else if (name == "scale") {
        if (!parse_int(value, number) || number < 1 || number > 16)
            return bad("must be a whole number from 1 to 16");
        // The range check has already held number to 1 to 16, so the narrowing loses nothing.
        options.scale = static_cast<int>(number);
    } else if (name == "clock") {
        if (!parse_choice(value, virtual_clock_choices, options.virtual_clock))
            return bad("must be real or virtual");
    } else if (name == "time") {
        if (!parse_time(value, options.start_seconds)) return bad("must be HH:MM:SS.hh");
    } else if (name == "keys") {
        if (!parse_keys(value, options.keys)) return bad("must be a list of TICK:KEY");
    } else if (name == "run-ticks") {
        if (!parse_int(value, number) || number < 0) return bad("must be a whole number of ticks");
        options.run_ticks = number;
    } else if (name == "snapshot") {
        options.snapshot = value;
    } else if (name == "text-dump") {
        options.text_dump = value;
    } else if (name == "record") {
        options.record = value;
    } else if (name == "record-size") {
        if (!parse_choice(value, record_size_choices, options.record_size))
            return bad("must be 4:3 or native");
    } else if (name == "settings") {
        options.settings = value;
    } else if (name == "language") {
        // The file as an option, for a settings dialog that offers only options: the same as
        // the file written as the command tail.
        options.tail.emplace_back(value);
    } else if (name == "terminal-colours") {
        if (!parse_choice(value, terminal_colour_choices, options.terminal_colours))
            return bad("must be 24bit, 256, 16 or mono");
    } else if (name == "terminal-pixels") {
        if (!parse_choice(value, terminal_pixel_choices, options.terminal_pixels))
            return bad("must be blocks or sixel");
    } else if (name == "speed") {
        if (!parse_real(value, real) || real < slowest_speed || real > fastest_speed)
            return bad("must be a number from 0.1 to 100");
        options.speed = real;
    }
    return "";
}

// The name of a screen-saver daemon's option: "-root", "--root" and "--window-id=ID" are the
// same to it, so one or two dashes are taken; "" for an argument without a dash.
std::string_view saver_option_name(std::string_view arg) {
    // Two dashes are tested first; otherwise "--root" would come out as "-root" and match no name.
    if (arg.substr(0, 2) == "--") return arg.substr(2);
    if (arg.substr(0, 1) == "-") return arg.substr(1);
    return "";
}

// The value of a daemon's option written NAME=VALUE, or else the next argument.
bool take_saver_value(std::string_view body, size_t equals, int argc, char** argv, int& i,
                      std::string_view& value) {
    if (equals != std::string_view::npos) {
        value = body.substr(equals + 1);
        return true;
    }
    // Only this form moves the index, leaving it on the value so that the caller's own increment
    // steps past it. An option that stands last has no value to take, and the index stays put.
    if (i + 1 >= argc) return false;
    value = argv[++i];
    return true;
}

// Takes the screen-saver form at argv[i] if it is one: -root, -window-id ID, and the -fps and
// -delay MICROSECONDS every hack accepts (-fps shows the frame rate; the pace is the clock's, so
// -delay is checked and left unused). Each with one dash or two, a value also after "=". The
// index moves past what was used.
bool take_saver_argument(int argc, char** argv, int& i, HostOptions& options, std::string& error) {
    std::string_view arg = argv[i];
    std::string_view body = saver_option_name(arg);
    size_t equals = body.find('=');
    // Without "=" equals is npos and the name is the whole body. For "--window-id=5" the argument
    // has 13 characters, the body 11 and the name 9, so the text kept for messages is the first 13
    // - 11 + 9 = 11, "--window-id".
    std::string_view name = body.substr(0, equals);
    // The option as written, dashes and name, for a message.
    std::string written(arg.substr(0, arg.size() - body.size() + name.size()));
    // With a value attached, as in "-root=1", these two are not taken here and go on to the
    // ordinary option handling.
    if ((name == "root" || name == "fps") && equals == std::string_view::npos) {
        if (name == "root") options.saver = SaverTarget::root;
        if (name == "fps") options.show_fps = true;
        return true;
    }
    std::string_view value;
    if (name == "window-id") {
        if (!take_saver_value(body, equals, argc, argv, i, value) ||
            !parse_window_id(value, options.window_id))
            error = "option " + written + ": needs an X window id";
        options.saver = SaverTarget::window;
        return true;
    }
    if (name == "delay") {
        int64_t microseconds = 0;
        if (!take_saver_value(body, equals, argc, argv, i, value) ||
            !parse_int(value, microseconds) || microseconds < 0)
            error = "option " + written + ": needs a whole number of microseconds";
        return true;
    }
    return false;
}

// XDG_PICTURES_DIR as user-dirs.dirs sets it: "$HOME/Pictures" or an absolute path.
std::string pictures_folder_from_user_dirs() {
    std::string path = user_config_folder("user-dirs.dirs");
    if (path.empty()) return "";
    std::ifstream in(path);
    const char* home = std::getenv("HOME");
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    std::string line;
    while (std::getline(in, line)) {
        // The length test keeps a line that stops at its opening quote from passing as closed; the
        // length computed for the value below would then wrap round.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0 && home) value = home + value.substr(5);
        return value;
    }
    return "";
}

// Lets a file whose name starts with a dash be told from a mistyped option. The error code keeps a
// failed lookup from throwing, and only a name without a slash is also tried through
// find_dos_entry in the current folder.
bool names_a_file(std::string_view arg) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::path(arg), ignored)) return true;
    return arg.find('/') == std::string_view::npos && find_dos_entry(".", arg).has_value();
}

bool is_absolute_folder(const std::string& path) {
    return !path.empty() && path[0] == '/' && is_folder(path);
}

}  // namespace

// Accepts decimal or 0x hexadecimal, so "0x1A" and "26" both give 26. Zero is refused because X
// uses it for no window, and so is a value above 32 bits, the size of an X id. The id is written
// only on success.
bool parse_window_id(std::string_view text, uint64_t& id) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) text.remove_prefix(2);
    if (text.empty()) return false;
    uint64_t value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, hex ? 16 : 10);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    if (value == 0 || value > 0xFFFFFFFF) return false;
    id = value;
    return true;
}

// Runs on parsed options and may change both saver and display. An explicit window id wins over
// the daemon's window, but the daemon's window replaces a root target. With a display such as
// terminal the daemon's window is ignored, while a saver option from the command line is an error.
std::string settle_saver_window(HostOptions& options, const char* daemon_window) {
    bool shown_in_window =
        options.display == DisplayKind::automatic || options.display == DisplayKind::window;
    if (options.saver != SaverTarget::window && daemon_window && *daemon_window &&
        shown_in_window) {
        if (!parse_window_id(daemon_window, options.window_id))
            return "XSCREENSAVER_WINDOW: not an X window id";
        options.saver = SaverTarget::window;
    }
    if (options.saver == SaverTarget::none) return "";
    if (!shown_in_window) return "-root and -window-id draw in a window: not with this --display";
    // Automatic becomes window here, since a saver target needs one.
    options.display = DisplayKind::window;
    return "";
}

// Tries the environment variable, then the user's folder settings, then the current folder. The
// first two count only if they name an existing absolute folder; the last is returned as found,
// and is "" if it cannot be read.
std::string pictures_folder() {
    const char* variable = std::getenv("XDG_PICTURES_DIR");
    std::string folder = variable ? variable : "";
    if (!is_absolute_folder(folder)) folder = pictures_folder_from_user_dirs();
    if (!is_absolute_folder(folder)) {
        std::error_code ignored;
        folder = std::filesystem::current_path(ignored).string();
    }
    return folder;
}

// Gives seconds since midnight: "01:02:03.50" is 3600 + 120 + 3 + 0.5 = 3723.5. The caller's value
// is written only on success.
bool parse_time(std::string_view text, double& seconds) {
    // HH:MM:SS or HH:MM:SS.hh
    if (text.size() != 8 && text.size() != 11) return false;
    auto digits = [&](size_t at, int& value) {
        // isdigit is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        if (!std::isdigit(static_cast<unsigned char>(text[at])) ||
            !std::isdigit(static_cast<unsigned char>(text[at + 1])))
            return false;
        value = (text[at] - '0') * 10 + (text[at + 1] - '0');
        return true;
    };
    int hours = 0, minutes = 0, secs = 0, hundredths = 0;
    if (!digits(0, hours) || text[2] != ':' || !digits(3, minutes) || text[5] != ':' ||
        !digits(6, secs))
        return false;
    if (text.size() == 11 && (text[8] != '.' || !digits(9, hundredths))) return false;
    if (hours > 23 || minutes > 59 || secs > 59) return false;
    seconds = hours * 3600.0 + minutes * 60.0 + secs + hundredths / 100.0;
    return true;
}

// Builds the list aside and moves it over at the end, so a failure leaves the caller's keys alone.
// In "10:a,20:Enter" the colon is at 2, the search for a comma starts at 4 and finds it there,
// giving tick 10 and key "a"; the next item starts at 5. A trailing comma fails, as the empty item
// after it has no colon.
bool parse_keys(std::string_view list, std::vector<ScriptedKey>& keys) {
    std::vector<ScriptedKey> parsed;
    size_t start = 0;
    while (start <= list.size()) {
        size_t colon = list.find(':', start);
        if (colon == std::string_view::npos) return false;
        // A key may itself be a comma only through its name, so the item ends at the next comma
        // after the first character of the key.
        size_t end = colon + 1 < list.size() ? list.find(',', colon + 2) : std::string_view::npos;
        if (end == std::string_view::npos) end = list.size();
        ScriptedKey key;
        if (!parse_int(list.substr(start, colon - start), key.tick) || key.tick < 0) return false;
        if (!parse_key_name(list.substr(colon + 1, end - colon - 1), key)) return false;
        parsed.push_back(key);
        start = end + 1;
        if (end == list.size()) break;
    }
    if (parsed.empty()) return false;
    // Ticks may repeat but not go back. A list in this order has its latest tick at the end, which
    // is what no_key_can_come relies on when it looks only at the last key.
    for (size_t i = 1; i < parsed.size(); ++i)
        if (parsed[i].tick < parsed[i - 1].tick) return false;
    keys = std::move(parsed);
    return true;
}

// Returns "" on success or the first error. After an error the caller's options may hold what was
// read before it, but the stored options are unchanged.
std::string parse_host_options(int argc, char** argv, HostOptions& options) {
    int i = 1;
    std::string error;
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Tried first because apply_option knows none of the saver names and would report them as
        // unknown.
        if (take_saver_argument(argc, argv, i, options, error)) {
            if (!error.empty()) return error;
            continue;
        }
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "-h") {
            options.help = true;
            continue;
        }
        // A name with one dash is an option the program does not know, unless it is a file.
        if (arg.size() > 1 && arg[0] == '-' && arg[1] != '-' && !names_a_file(arg))
            return "unknown option " + std::string(arg);
        // The first argument that is no option ends this loop with the index still on it, so the
        // next loop puts it into the tail.
        if (arg.substr(0, 2) != "--") break;
        std::string_view body = arg.substr(2);
        size_t equals = body.find('=');
        bool has_value = equals != std::string_view::npos;
        std::string_view name = has_value ? body.substr(0, equals) : body;
        std::string_view value = has_value ? body.substr(equals + 1) : std::string_view();
        error = apply_option(name, value, has_value, options);
        if (!error.empty()) return error;
    }
    // Saver options still count after the tail has begun: "file -root" sets the root target and
    // leaves only "file" in the tail. Other arguments go in unchanged and in order, even those
    // with dashes.
    for (; i < argc; ++i) {
        if (take_saver_argument(argc, argv, i, options, error)) {
            if (!error.empty()) return error;
            continue;
        }
        options.tail.emplace_back(argv[i]);
    }
    set_host_options(options);
    return "";
}

// The reference stays valid, and shows the new values after a later set_host_options.
const HostOptions& host_options() { return current_options; }

// True for a root target as well as for a window.
bool screen_saver_mode() { return current_options.saver != SaverTarget::none; }

// Stores a copy, so later changes to the caller's struct have no effect until it is set again.
void set_host_options(const HostOptions& options) {
    current_options = options;
    renew_service_point();
}
