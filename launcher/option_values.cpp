/*
 * Reads option text into numbers, times, scripted keys and window ids. Each public parser works in
 * locals and assigns the caller's variable only after its checks have passed. A key list is cut
 * into items, with ticks read by the whole number parser and keys looked up in one table; the
 * names handed out are built from that same table, so a key added there is both accepted and
 * listed.
 */
#include "launcher/option_values.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/keyboard.h"

namespace {

struct NamedKey {
    std::string_view name;
    PcKey key;
    HostEventKind kind = HostEventKind::key;
};

// The PcKey stays empty because the kind alone tells these keys apart.
constexpr NamedKey host_key(std::string_view name, HostEventKind kind) { return {name, {}, kind}; }

// The program's keys, then the host's own that a script may press: freezing (the arrows step
// while frozen) and the speed.
constexpr NamedKey named_keys[] = {
    {"Space", pc_key::space},
    {"Esc", pc_key::esc},
    {"Enter", pc_key::enter},
    {"Comma", pc_key::comma},
    {"Up", pc_key::up},
    {"Down", pc_key::down},
    {"Left", pc_key::left},
    {"Right", pc_key::right},
    {"Backspace", pc_key::backspace},
    {"Tab", pc_key::tab},
    host_key("F9", HostEventKind::freeze),
    host_key("F7", HostEventKind::slower),
    host_key("F8", HostEventKind::faster),
    host_key("F6", HostEventKind::normal_speed),
};

// Built at compile time into static storage, so the span scripted_key_names() returns stays valid
// for the whole run.
constexpr auto key_names = [] {
    std::array<std::string_view, std::size(named_keys)> names{};
    for (size_t i = 0; i < names.size(); ++i) names[i] = named_keys[i].name;
    return names;
}();

// Names match exactly, case included, before single characters are tried: "a" gives ascii 97 with
// scan 0, "space" is refused. The key may be changed even on failure, so pass a scratch one.
bool parse_key_name(std::string_view name, ScriptedKey& key) {
    for (const NamedKey& named : named_keys) {
        if (name == named.name) {
            key.ascii = named.key.ascii;
            key.scan = named.key.scan;
            key.kind = named.kind;
            return true;
        }
    }
    if (name.size() != 1) return false;
    key.ascii = static_cast<uint8_t>(name[0]);
    key.scan = 0;
    return key.ascii >= 32 && key.ascii < 127;
}

}  // namespace

bool parse_whole_number(std::string_view text, int64_t& value) {
    if (text.empty()) return false;
    int64_t parsed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The end check refuses trailing text such as "12x", and overflow comes back as an error. A
    // minus sign is taken, a plus is not.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

bool parse_real(std::string_view text, double& value) {
    if (text.empty() || text.size() > 32) return false;
    size_t digits = 0, points = 0;
    for (char c : text) {
        if (c == '.')
            ++points;
        else if (std::isdigit(static_cast<unsigned char>(c)))
            ++digits;
        else
            return false;
    }
    if (digits == 0 || points > 1) return false;
    std::string copy(text);
    char* end = nullptr;
    double parsed = std::strtod(copy.c_str(), &end);
    // strtod follows the locale's decimal separator; if it stops early at the point, the text is
    // refused rather than cut short.
    if (end != copy.c_str() + copy.size() || parsed != parsed) return false;
    value = parsed;
    return true;
}

bool parse_time(std::string_view text, double& seconds) {
    // HH:MM:SS or HH:MM:SS.hh
    if (text.size() != 8 && text.size() != 11) return false;
    // The two lengths allowed above keep at + 1 inside the text.
    auto digits = [&](size_t at, int& value) {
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
    // "01:02:03.50" gives 3600 + 120 + 3 + 0.5 = 3723.5.
    seconds = hours * 3600.0 + minutes * 60.0 + secs + hundredths / 100.0;
    return true;
}

bool parse_keys(std::string_view list, std::vector<ScriptedKey>& keys) {
    std::vector<ScriptedKey> parsed;
    size_t start = 0;
    // With <=, a trailing comma brings one more pass, which finds no colon and refuses the list.
    while (start <= list.size()) {
        size_t colon = list.find(':', start);
        if (colon == std::string_view::npos) return false;
        // A key may itself be a comma only through its name, so the item ends at the next comma
        // after the first character of the key.
        size_t end = colon + 1 < list.size() ? list.find(',', colon + 2) : std::string_view::npos;
        // The last item has no comma after it and runs to the end of the list.
        if (end == std::string_view::npos) end = list.size();
        ScriptedKey key;
        if (!parse_whole_number(list.substr(start, colon - start), key.tick) || key.tick < 0 ||
            key.tick > max_option_ticks)
            return false;
        if (!parse_key_name(list.substr(colon + 1, end - colon - 1), key)) return false;
        parsed.push_back(key);
        start = end + 1;
        if (end == list.size()) break;
    }
    if (parsed.empty()) return false;
    // Equal ticks pass, as in "5:a,5:b"; "5:a,4:b" is refused.
    for (size_t i = 1; i < parsed.size(); ++i)
        if (parsed[i].tick < parsed[i - 1].tick) return false;
    keys = std::move(parsed);
    return true;
}

std::span<const std::string_view> scripted_key_names() { return key_names; }

bool parse_window_id(std::string_view text, uint64_t& id) {
    // from_chars takes no 0x prefix, so it is cut off first; a bare "0x" is read as decimal and
    // fails at the x.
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
