// The values host options take: numbers, times of day, scripted keys, X window ids. Each parser
// takes the whole text or fails, leaving its result as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/run_settings.h"
#include "platform/ticks.h"

// The most ticks an option may name: about 1,900 years of the clock, far beyond any run, and
// small enough that the clock's sums and its conversions to time never overflow.
inline constexpr int64_t max_option_ticks = int64_t{1} << 40;
// A recording's last frame ends a tick past the run's last; its time in hundredths still fits.
static_assert(hundredths_from_ticks(max_option_ticks + 1) > 0);

// A decimal whole number, sign allowed.
bool parse_whole_number(std::string_view text, int64_t& value);
// A plain decimal: digits with at most one decimal point, nothing else (no sign, exponent,
// blanks or hexadecimal).
bool parse_real(std::string_view text, double& value);
// "HH:MM:SS.hh" (the hundredths may be left out) into seconds since midnight.
bool parse_time(std::string_view text, double& seconds);
// "TICK:KEY,TICK:KEY,..." with ticks from 0 to max_option_ticks that never go back and KEY one
// printable character or one of scripted_key_names().
bool parse_keys(std::string_view list, std::vector<ScriptedKey>& keys);
// The keys --keys takes by name (Space, Esc, ...), in the order help names them.
std::span<const std::string_view> scripted_key_names();
// An X window id, decimal or 0x-prefixed hexadecimal, as screen-saver daemons write it.
bool parse_window_id(std::string_view text, uint64_t& id);
