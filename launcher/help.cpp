#include "launcher/help.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/option_table.h"
#include "launcher/option_values.h"
#include "platform/ticks.h"

namespace {

// Help lines start their text in this column and end before the last.
constexpr size_t text_column = 24;
constexpr size_t line_width = 80;

// Text with each placeholder of fills ("{program}") replaced by its value.
std::string filled(std::string_view text,
                   const std::vector<std::pair<std::string, std::string>>& fills) {
    std::string out(text);
    for (const auto& [name, value] : fills)
        for (size_t at = out.find(name); at != std::string::npos;
             at = out.find(name, at + value.size()))
            out.replace(at, name.size(), value);
    return out;
}

// "Space, Esc, ... or Tab".
std::string key_name_list() {
    std::string list;
    std::span<const std::string_view> names = scripted_key_names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
        list += names[i];
    }
    return list;
}

// The words of text wrapped into lines that fit from text_column to line_width.
std::vector<std::string> wrapped(const std::string& text) {
    std::vector<std::string> lines{""};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        if (!lines.back().empty() &&
            text_column + lines.back().size() + 1 + word.size() > line_width)
            lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : " ") + word;
        start = end + 1;
    }
    return lines;
}

// "  NAMES   help", the help wrapped below; NAMES on a line of their own when too long.
void print_entry(const std::string& names, const std::string& help) {
    std::string first = "  " + names;
    if (first.size() + 1 > text_column) {
        std::printf("%s\n", first.c_str());
        first.clear();
    }
    first.resize(text_column, ' ');
    std::vector<std::string> lines = wrapped(help);
    std::printf("%s%s\n", first.c_str(), lines[0].c_str());
    for (size_t i = 1; i < lines.size(); ++i)
        std::printf("%*s%s\n", static_cast<int>(text_column), "", lines[i].c_str());
}

// Entries printed in turn; one without help shares the next one's line, its names first.
class Entries {
public:
    void add(const std::string& name, const std::string& help) {
        names_ += (names_.empty() ? "" : ", ") + name;
        if (help.empty()) return;
        print_entry(names_, help);
        names_.clear();
    }

private:
    std::string names_;
};

// The option as help shows it, value included: "--scale=N", "-window-id ID", "-h, --help".
std::string synopsis(const OptionRow& row) {
    std::string shown = option_spelling(row);
    if (!row.value.empty())
        shown += (row.form == OptionForm::saver ? " " : "=") + std::string(row.value);
    if (!row.short_name.empty()) shown = "-" + std::string(row.short_name) + ", " + shown;
    return shown;
}

// The tick rate to a tenth, as help writes it: "18.2".
std::string tick_rate_text() {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", pit_tick_rate_hz);
    return text;
}

void print_options(const ProgramInfo& info) {
    std::vector<std::pair<std::string, std::string>> fills = {
        {"{settings_file}", info.settings_file ? info.settings_file : ""},
        {"{program}", info.name},
        {"{key_names}", key_name_list()},
        {"{tick_rate}", tick_rate_text()},
    };
    Entries entries;
    for (const OptionRow& row : option_table())
        if (option_is_for(row, info) && option_is_in(row, OptionPlace::command_line))
            entries.add(synopsis(row), filled(row.help, fills));
}

void print_host_keys() {
    Entries entries;
    for (const HostKeyRow& row : host_key_table())
        entries.add(std::string(row.key), std::string(row.help));
}

}  // namespace

void print_help(const ProgramInfo& info) {
    // A program without arguments has no "--" to separate them from the host options.
    bool takes_arguments = *info.usage != '\0';
    std::printf("Usage: %s [HOST OPTIONS]%s%s\n%s\n\n", info.name, takes_arguments ? " [--] " : "",
                info.usage, info.summary);
    if (info.keys) std::printf("Keys:\n%s\n", info.keys);
    std::printf("Host options:\n");
    print_options(info);
    std::printf("\nWindow keys (never passed to the program):\n");
    print_host_keys();
    std::printf(
        "Closing the window ends the program.\n"
        "F6, F7, F8, F9, F10, F12 and the steps work in the terminal too.\n"
        "Exit status: 0 normal end, 1 error stop, 2 bad host option.\n");
}

std::string page_parameters(const ProgramInfo& info) {
    std::string list;
    for (const OptionRow& row : option_table()) {
        if (!option_is_for(row, info) || !option_is_in(row, OptionPlace::page)) continue;
        list += (list.empty() ? "" : ", ") + std::string(row.name) + "=" + std::string(row.value);
    }
    return "This page's address takes " + list + ", as in " + info.name +
           ".html?clock=virtual&run-ticks=300";
}
