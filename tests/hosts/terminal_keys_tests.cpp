// The terminal's key decoder read after read: keys cut between reads, sequences that never end,
// the letters of a Russian keyboard layout, and what counts as input for a saver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_keys.h"

namespace {

constexpr PcKey esc{27, 0x01};
constexpr PcKey enter{13, 0x1C};
constexpr PcKey up{0, 'H'};

PcKey ch(char c) { return {static_cast<uint8_t>(c), 0}; }

// The keys of reads fed one after the other; an empty read and the last one are at rest (nothing
// more came).
std::vector<PcKey> keys_of_reads(TerminalKeyDecoder& decoder,
                                 const std::vector<std::string>& reads) {
    std::vector<PcKey> keys;
    for (size_t i = 0; i < reads.size(); ++i) {
        TerminalKeys got = decoder.decode(reads[i], reads[i].empty() || i + 1 == reads.size());
        keys.insert(keys.end(), got.keys.begin(), got.keys.end());
    }
    return keys;
}

std::string parameters(size_t count) { return std::string(count, '1'); }

TEST(TerminalKeyDecoder, KeysCutBetweenReadsComeWhenTheRestDoes) {
    struct Case {
        std::vector<std::string> reads;
        std::vector<PcKey> keys;
    };
    const Case cases[] = {
        {{"a\x1b", "[A", "b"}, {ch('a'), up, ch('b')}},
        {{"\x1b[1;", "5A"}, {up}},
        {{"\xd1", "\x8f"}, {{0xEF, 0}}},  // я, its two bytes in two reads
        {{"\x1b", ""}, {esc}},            // nothing more came: a lone Esc
        {{"q\x1b[", ""}, {ch('q')}},      // ... or a sequence cut off for good
        {{"\x1b", "\x1b", "[B", "x"}, {esc, {0, 'P'}, ch('x')}},
    };
    for (const Case& c : cases) {
        TerminalKeyDecoder decoder;
        EXPECT_EQ(keys_of_reads(decoder, c.reads), c.keys) << c.reads[0].substr(1);
        EXPECT_EQ(decoder.kept(), 0u) << c.reads[0].substr(1);
    }
}

// ESC [ with parameters that go on and on is dropped to its end, however many reads it takes,
// and what is kept between reads never grows with it; the keys after it are read as keys.
TEST(TerminalKeyDecoder, ASequenceLongerThanAnyRealOneIsDroppedToItsEnd) {
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::vector<PcKey> keys;
    };
    const std::string longest = "\x1b[" + parameters(longest_escape_sequence - 3) + "A";
    const std::string one_more = "\x1b[" + parameters(longest_escape_sequence - 2) + "A";
    const Case cases[] = {
        {"the longest taken", {longest, "x"}, {up, ch('x')}},
        {"one byte longer", {one_more, "x"}, {ch('x')}},
        {"ended by its final byte", {"\x1b[" + parameters(500) + "Ax"}, {ch('x')}},
        {"ended by a control", {"\x1b[" + parameters(500) + "\r"}, {enter}},
        {"over reads", {"\x1b[", parameters(70), parameters(70), "1;1~q"}, {ch('q')}},
        // A read after nothing more came starts afresh: the key is not taken as its end.
        {"at rest", {"\x1b[" + parameters(100), "", "m"}, {ch('m')}},
    };
    for (const Case& c : cases) {
        TerminalKeyDecoder decoder;
        EXPECT_EQ(keys_of_reads(decoder, c.reads), c.keys) << c.what;
    }

    // Megabytes of "1;" after ESC [, read as a terminal delivers them.
    TerminalKeyDecoder decoder;
    std::string flood;
    for (int i = 0; i < 2048; ++i) flood += "1;";
    EXPECT_TRUE(decoder.decode("\x1b[", false).keys.empty());
    size_t most_kept = 0;
    for (int read = 0; read < 1024; ++read) {
        TerminalKeys got = decoder.decode(flood, false);
        EXPECT_TRUE(got.keys.empty() && got.requests.empty()) << "read " << read;
        most_kept = std::max(most_kept, decoder.kept());
    }
    EXPECT_LT(most_kept, longest_escape_sequence);
    EXPECT_EQ(decoder.decode("\x1bOA", false).keys, std::vector<PcKey>{up});
}

// The letters the programs take as commands come from the same keys with the Russian layout,
// in UTF-8 and, in a terminal that is not, as CP866 bytes; other Cyrillic letters stay what
// they are (CP866 codes).
TEST(TerminalKeyDecoder, RussianLayoutLettersOnCommandKeysAreTheLatinLetters) {
    struct Case {
        bool utf8;
        std::string bytes;
        std::vector<PcKey> keys;
    };
    const Case cases[] = {
        {true, "ьЬыЫ", {ch('m'), ch('M'), ch('s'), ch('S')}},
        {true, "фйяmS", {{0xE4, 0}, {0xA9, 0}, {0xEF, 0}, ch('m'), ch('S')}},
        {false, "\xEC\x9C\xEB\x9B", {ch('m'), ch('M'), ch('s'), ch('S')}},
        {false,
         "\xE4\xA9\xEF"
         "M",
         {{0xE4, 0}, {0xA9, 0}, {0xEF, 0}, ch('M')}},
    };
    for (const Case& c : cases) {
        TerminalKeyDecoder decoder(c.utf8);
        EXPECT_EQ(decoder.decode(c.bytes, false).keys, c.keys) << (c.utf8 ? "UTF-8 " : "CP866 ");
        EXPECT_EQ(decoder.kept(), 0u);
    }
}

}  // namespace

// What ends a saver: every key, named by the PC keyboard or not, and the mouse's reports; the
// terminal's answer to the device attributes question, which comes unasked for by the user, is
// no input at all.
TEST(TerminalKeyDecoder, EverythingTheUserDoesIsInputButTheTerminalsAnswerIsNot) {
    struct Case {
        const char* what;
        std::string bytes;
        bool input;
    };
    const Case cases[] = {
        {"a letter", "x", true},
        {"Esc", "\x1b", true},
        {"Ctrl-C", "\x03", true},
        {"F12, a host key", "\x1b[24~", true},
        {"F1", "\x1bOP", true},
        {"F5", "\x1b[15~", true},
        {"Insert", "\x1b[2~", true},
        {"a mouse button", "\x1b[<0;10;5M", true},
        {"pointer motion", "\x1b[<35;11;5M", true},
        {"the device attributes", "\x1b[?62;4;22c", false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        TerminalKeyDecoder decoder;
        EXPECT_EQ(decoder.decode(c.bytes, true).any(), c.input) << c.what;
    }
}
