/*
 * Checks the conversion between CP866 bytes and UTF-8 in both directions: a round trip of all 256
 * bytes, chosen characters of the page, and text that has no place in it or is malformed.
 * utf8_to_cp866 returns whether the text was valid UTF-8 and gives the bytes through its second
 * argument.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cp866.h"

namespace {

TEST(Cp866, EveryByteRoundTripsThroughUtf8) {
    for (int byte = 0; byte < 256; ++byte) {
        // The explicit length keeps byte 0 as a one-character string.
        std::string original(1, static_cast<char>(byte));
        std::string back = "unchanged";
        ASSERT_TRUE(utf8_to_cp866(cp866_to_utf8(original), back)) << byte;
        EXPECT_EQ(back, original) << byte;
    }
}

TEST(Cp866, CharactersOfTheCodePage) {
    struct Case {
        uint8_t byte;
        char32_t unicode;
    };
    const Case cases[] = {
        {0x00, U'\0'},     {0x01, U'\u263A'}, {0x1F, U'\u25BC'}, {'A', U'A'},
        {0x7F, U'\u2302'}, {0x80, U'\u0410'}, {0xAF, U'\u043F'}, {0xB0, U'\u2591'},
        {0xC5, U'\u253C'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE0, U'\u0440'},
        {0xEF, U'\u044F'}, {0xF0, U'\u0401'}, {0xF1, U'\u0451'}, {0xF7, U'\u045E'},
        {0xF9, U'\u2219'}, {0xFC, U'\u2116'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp866_to_unicode(c.byte), c.unicode) << static_cast<int>(c.byte);
    EXPECT_EQ(cp866_to_utf8("\x8F\xE0\xA8\xA2\xA5\xE2!"), "Привет!");
}

// A character outside the page costs one question mark however many UTF-8 bytes it had, and is no
// failure. Tab, CR and LF keep their own values, while the smiley becomes 0x01.
TEST(Cp866, Utf8ToCp866KeepsControlCharactersAndMarksForeignOnes) {
    std::string bytes;
    ASSERT_TRUE(utf8_to_cp866("Да,\t\"1\"\r\n", bytes));
    EXPECT_EQ(bytes, "\x84\xA0,\t\"1\"\r\n");
    ASSERT_TRUE(utf8_to_cp866("€ é 😀 ☺", bytes));
    EXPECT_EQ(bytes, "? ? ? \x01");
}

TEST(Cp866, MalformedUtf8IsRefused) {
    const char* malformed[] = {
        "\x80",              // continuation byte without a lead
        "ab\xD0",            // truncated at the end
        "\xD0x",             // lead followed by no continuation
        "\xC0\xAF",          // overlong '/'
        "\xE0\x80\xAF",      // overlong '/' in three bytes
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xFF",
    };
    for (const char* text : malformed) {
        std::string bytes = "unchanged";
        EXPECT_FALSE(utf8_to_cp866(text, bytes)) << text;
        // A refusal must leave the output alone, even for "ab\xD0", where two good characters come
        // before the bad one.
        EXPECT_EQ(bytes, "unchanged");
    }
}

}  // namespace
