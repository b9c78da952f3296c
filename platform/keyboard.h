// The PC keyboard buffer and the console bell.
#pragma once

#include <string>

// "" when no key waits; else one character, or a NUL and the scan code of an extended key.
std::string poll_key();
// Waits for a key press; the key stays in the buffer.
void wait_key();
void beep();

// Scan codes of the extended keys the programs use.
namespace scan_code {
inline constexpr char up = 'H';
inline constexpr char down = 'P';
inline constexpr char left = 'K';
inline constexpr char right = 'M';
}  // namespace scan_code
