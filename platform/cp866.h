// The DOS Cyrillic code page: its lower half is ASCII.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

char32_t cp866_to_unicode(uint8_t byte);
std::string cp866_to_utf8(std::string_view bytes);
// Converts valid UTF-8 to CP866 (characters outside the code page become '?'); false when the
// text is not valid UTF-8.
bool utf8_to_cp866(std::string_view utf8, std::string& bytes);
