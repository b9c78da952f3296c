// Characters for a terminal whose locale is not UTF-8.
#pragma once

// The ASCII character shown for a character of the text screen: ASCII itself, Cyrillic letters
// as the Latin letter of their sound (case kept), box drawing as - | +, blocks and shades as #,
// anything else as ?. One character each, so the 80 columns stay in line.
char ascii_stand_in(char32_t character);
