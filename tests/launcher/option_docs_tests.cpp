// The option table against what users read: --help, the README and both man pages name every
// option, host key and scripted key name the programs take.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "launcher/help.h"
#include "launcher/option_table.h"
#include "launcher/option_values.h"

namespace {

// As the two programs describe themselves to the launcher, as far as the table cares.
const ProgramInfo tavik_like{"tavik", "LANGUAGE-FILE", "", nullptr, "tavik.cfg"};
const ProgramInfo vortelan_like{"vortelan", "", "", nullptr};

std::string read_source_file(const std::string& name) {
    std::ifstream in(std::string(PROJECT_DATA_DIR) + "/../" + name);
    EXPECT_TRUE(in) << "cannot read " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A man page as its reader sees the words: "\-" is a dash, font changes and "\:" are nothing.
std::string man_page_text(const std::string& name) {
    std::string source = read_source_file(name), text;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] != '\\' || i + 1 == source.size()) {
            text += source[i];
        } else if (source[i + 1] == '-') {
            text += '-';
            ++i;
        } else if (source[i + 1] == 'f' && i + 2 < source.size()) {
            i += 2;
        } else if (source[i + 1] == ':' || source[i + 1] == '&') {
            ++i;
        } else {
            text += source[i];
        }
    }
    return text;
}

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

// Whether text has name as a whole word: "-fps" counts inside "--fps", "Tab" not in "Table".
bool names(const std::string& text, const std::string& name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        bool starts = at == 0 || name[0] == '-' || !is_word_char(text[at - 1]);
        size_t end = at + name.size();
        bool ends = end == text.size() || !is_word_char(text[end]);
        if (starts && ends) return true;
    }
    return false;
}

// Every name a program's documentation must show.
std::vector<std::string> documented_names(const ProgramInfo& info) {
    std::vector<std::string> all;
    for (const OptionRow& row : option_table()) {
        if (!option_is_for(row, info) || !option_is_in(row, OptionPlace::command_line)) continue;
        all.push_back(option_spelling(row));
        if (!row.short_name.empty()) all.push_back("-" + std::string(row.short_name));
    }
    for (const HostKeyRow& row : host_key_table()) all.emplace_back(row.key);
    for (std::string_view key : scripted_key_names()) all.emplace_back(key);
    return all;
}

std::string help_of(const ProgramInfo& info) {
    testing::internal::CaptureStdout();
    print_help(info);
    return testing::internal::GetCapturedStdout();
}

TEST(OptionDocs, EveryPlaceUsersReadNamesEveryOptionAndKey) {
    struct Doc {
        std::string name;
        std::string text;
        const ProgramInfo& program;
    };
    const Doc docs[] = {
        {"tavik --help", help_of(tavik_like), tavik_like},
        {"vortelan --help", help_of(vortelan_like), vortelan_like},
        // The README covers both programs.
        {"README.md", read_source_file("README.md"), tavik_like},
        {"README.md", read_source_file("README.md"), vortelan_like},
        {"tavik.6", man_page_text("data/man/tavik.6.in"), tavik_like},
        {"vortelan.6", man_page_text("data/man/vortelan.6.in"), vortelan_like},
    };
    for (const Doc& doc : docs)
        for (const std::string& name : documented_names(doc.program))
            EXPECT_TRUE(names(doc.text, name)) << doc.name << " does not name " << name;
}

// Options for one kind of program stay out of the other's help.
TEST(OptionDocs, HelpLeavesOutWhatTheProgramDoesNotTake) {
    std::string help = help_of(vortelan_like);
    for (const char* option : {"--settings", "--language", "{"})
        EXPECT_EQ(help.find(option), std::string::npos) << option;
    help = help_of(tavik_like);
    EXPECT_NE(help.find("keep tavik.cfg in DIR"), std::string::npos) << help;
    EXPECT_NE(help.find("$XDG_CONFIG_HOME/tavik"), std::string::npos) << help;
    EXPECT_EQ(help.find("{"), std::string::npos) << help;
}

// Help lines fit an 80-column terminal.
TEST(OptionDocs, HelpLinesFitAStandardTerminal) {
    for (const ProgramInfo* info : {&tavik_like, &vortelan_like}) {
        std::string help = help_of(*info);
        size_t start = 0;
        for (size_t end = help.find('\n'); end != std::string::npos;
             start = end + 1, end = help.find('\n', start))
            EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    }
}

}  // namespace
