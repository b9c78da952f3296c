// Number conversions of the PC's BASIC: reals to integers round to nearest, ties to even.
#pragma once

#include <cmath>
#include <cstdint>

// Under the default rounding mode lrint rounds half to even.
inline long round_even(double x) { return std::lrint(x); }

// The nearest single-precision value: what storing a result in a real variable keeps.
inline float to_single(double x) { return static_cast<float>(x); }

inline int16_t to_int16(double x) { return static_cast<int16_t>(std::lrint(x)); }

// a MOD b: the remainder of truncating division, operands first rounded to integers.
inline long basic_mod(double a, double b) { return round_even(a) % round_even(b); }
