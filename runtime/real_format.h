// 80-bit reals to decimal text.
#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace System {

// Room for the longest text FormatRealDigits produces (fixed notation of a
// value just below 10^36 with 18 decimals and a sign is 57 characters).
inline constexpr std::int32_t kRealTextCapacity = 64;

// Decimal text of x for the digit request d (clamped to -18..18): d >= 0
// fixed notation with d decimals, d < 0 scientific notation with -d
// significant digits and a four-digit exponent ("-1.5E+0003", " 1.5E-0003");
// fixed notation switches to scientific with 18 digits from 10^36 on.
// Infinities are "INF" / "-INF", NaNs "NAN". The digits come from one
// scaling of |x| by a power of ten, rounded to an 18-digit integer, then
// rounded half up to the digits shown. Runs under control word 0x133F and
// restores the caller's word with no exception pending. Writes at most
// kRealTextCapacity characters (no terminator) and returns their count.
std::int32_t FormatRealDigits(long double x, std::int32_t d, char* out);

// The 18 significant digits FormatRealDigits starts from and the decimal
// exponent of the first: |x| ~ 0.d1d2...d18 * 10^(e+1). For a finite
// non-zero x whose biased exponent is not 0; false otherwise (zero,
// denormals, infinities, NaNs).
bool RealDecimalDigits(long double x, char digits[18], std::int32_t* exponent);

// x as text in a field of width w with d decimals (d < 0: not given, then
// scientific notation with max(w - 8, 2) significant digits), right-
// justified like an integer, into a short string of maximum length m.
void RealToShort(long double x, std::int32_t width, std::int32_t decimals,
                 ShortStringPtr destination, std::int32_t maximum);
// The same as a zero-terminated string (destination holds maximum + 1 bytes).
void RealToChars(long double x, std::int32_t width, std::int32_t decimals, char* destination,
                 std::int32_t maximum);

}  // namespace System
