// A key as the BIOS stores it in the keyboard buffer, the keys the programs and hosts name, and
// typed text as keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A key as the BIOS stores it in the buffer: the ASCII code and the scan code.
struct PcKey {
    uint8_t ascii = 0;  // 0 for an extended key
    uint8_t scan = 0;
    friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The keys the programs and hosts name.
namespace pc_key {
inline constexpr PcKey esc{27, 0x01};
inline constexpr PcKey enter{13, 0x1C};
inline constexpr PcKey backspace{8, 0x0E};
inline constexpr PcKey tab{9, 0x0F};
inline constexpr PcKey space{' ', 0x39};
inline constexpr PcKey comma{',', 0x33};
inline constexpr PcKey up{0, 0x48};
inline constexpr PcKey down{0, 0x50};
inline constexpr PcKey left{0, 0x4B};
inline constexpr PcKey right{0, 0x4D};
}  // namespace pc_key

// What poll_key gives for key: its character, or a NUL and the scan code of an extended key.
std::string key_text(PcKey key);

// Text typed on a keyboard (UTF-8) as keys: one per character the DOS code page has.
std::vector<PcKey> translate_text_input(std::string_view utf8);
