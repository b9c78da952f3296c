/*
 * Reduces one Unicode character to one ASCII character by testing ranges in turn: ASCII passes
 * through, then Cyrillic, box drawing, blocks and a few single characters are tried, and ? is left
 * for the rest.
 */
#include "hosts/terminal/terminal_charset.h"

namespace {

// А to я in order: the Latin letter that starts each one's usual transliteration.
constexpr char cyrillic_upper[] = "ABVGDEZZIJKLMNOPRSTUFHCCSS'Y'EUA";

char cyrillic_stand_in(char32_t character) {
    // Ё and ё lie outside the unbroken run from А to я, so they are answered before the table is
    // indexed.
    if (character == U'Ё') return 'E';
    if (character == U'ё') return 'e';
    if (character >= U'А' && character <= U'Я') return cyrillic_upper[character - U'А'];
    char upper = cyrillic_upper[character - U'а'];
    // The hard and soft signs stand as an apostrophe, which has no lower case and is returned as
    // it is.
    return upper >= 'A' && upper <= 'Z' ? static_cast<char>(upper - 'A' + 'a') : upper;
}

char box_stand_in(char32_t character) {
    switch (character) {
        case U'─':
        case U'━':
        case U'═':
            return '-';
        case U'│':
        case U'┃':
        case U'║':
            return '|';
        default:
            return '+';
    }
}

}  // namespace

char ascii_stand_in(char32_t character) {
    if (character < 0x80) return static_cast<char>(character);
    if ((character >= U'А' && character <= U'я') || character == U'Ё' || character == U'ё')
        return cyrillic_stand_in(character);
    if (character >= 0x2500 && character <= 0x257F) return box_stand_in(character);
    if ((character >= 0x2580 && character <= 0x259F) || character == U'■') return '#';
    if (character == 0xA0) return ' ';
    if (character == U'·' || character == U'°' || character == U'∙') return '.';
    return '?';
}
