/*
 * Checks the bitmaps that glyph_rows returns for PC character codes at heights 8 and 16. The glyph
 * helper copies the rows into a vector, so the tests can compare whole bitmaps by value or ask
 * whether any pixel is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/font.h"

namespace {

// Copies height bytes, one per pixel row. The braces pick the iterator-range constructor, since
// pointers cannot convert to uint8_t elements.
std::vector<uint8_t> glyph(uint8_t character, int height) {
    const uint8_t* rows = glyph_rows(character, height);
    return {rows, rows + height};
}

bool blank(const std::vector<uint8_t>& rows) {
    return std::all_of(rows.begin(), rows.end(), [](uint8_t row) { return row == 0; });
}

TEST(Font, LatinAndCyrillicLettersHaveDistinctGlyphsInBothSizes) {
    constexpr uint8_t latin_a = 'A', cyrillic_zhe = 0x86;
    for (int height : {8, 16}) {
        SCOPED_TRACE(height);
        EXPECT_FALSE(blank(glyph(latin_a, height)));
        EXPECT_FALSE(blank(glyph(cyrillic_zhe, height)));
        EXPECT_NE(glyph(latin_a, height), glyph(cyrillic_zhe, height));
    }
}

// Console fonts give some Cyrillic capitals the bitmap of a box-drawing character.
TEST(Font, CyrillicCapitalsAreNotBoxDrawings) {
    struct Case {
        uint8_t letter, box_drawing;
    };
    for (Case c : {Case{0x83, 0xC3}, Case{0x8F, 0xD0}, Case{0x94, 0xD6}})
        for (int height : {8, 16}) {
            // The cast makes the trace print a number; a uint8_t would stream as a raw character.
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.letter) << " " << height);
            EXPECT_NE(glyph(c.letter, height), glyph(c.box_drawing, height));
        }
}

TEST(Font, BlanksAndFullBlock) {
    for (int height : {8, 16}) {
        SCOPED_TRACE(height);
        EXPECT_TRUE(blank(glyph(0, height)));
        EXPECT_TRUE(blank(glyph(' ', height)));
        // Parentheses matter here: they give height rows of 0xFF, where braces would give a
        // two-element vector.
        EXPECT_EQ(glyph(0xDB, height), std::vector<uint8_t>(height, 0xFF));
    }
}

// The 8x16 console font lacks the PC's symbols and half blocks; they must not come out blank.
TEST(Font, SymbolsMissingFromTheTallFontAreStillDrawn) {
    for (uint8_t character : {0x01, 0x03, 0x0D, 0x10, 0x11, 0x7F, 0xB2, 0xDC, 0xDF}) {
        SCOPED_TRACE(static_cast<int>(character));
        EXPECT_FALSE(blank(glyph(character, 16)));
    }
    // In 16 rows the upper half block fills rows 0 to 7 and leaves 8 to 15 empty.
    std::vector<uint8_t> upper_half = glyph(0xDF, 16);
    EXPECT_TRUE(std::all_of(upper_half.begin(), upper_half.begin() + 8,
                            [](uint8_t r) { return r == 0xFF; }));
    EXPECT_TRUE(
        std::all_of(upper_half.begin() + 8, upper_half.end(), [](uint8_t r) { return r == 0; }));
}

}  // namespace
