// Decimal text to 80-bit reals.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/short_string.h"

namespace System {

// Parses [sign " " "+" "-"] digits ["." digits] [("E"|"e") integer] from the
// count characters at text, folding the digits into an 80-bit accumulator
// and scaling once by the power of ten. The exponent has the integer
// syntax ("$" hexadecimal included) and must lie strictly between -4999 and
// 4999. Fails for a text without digit or "." after the sign and when the
// scaling overflows or is invalid. *stop receives the index where parsing
// stopped (the first character not consumed, or the failing one). Runs
// under control word 0x133F and restores the caller's word.
bool ParseReal(const char* text, std::size_t count, std::size_t* stop, long double* value);

// The whole text (after leading spaces) as a real. On success
// *errorPosition = 0; on failure the value is 0 and *errorPosition is the
// 1-based index of the character where parsing stopped.
long double ShortToReal(ConstShortStringPtr text, std::int32_t* errorPosition);
long double CharsToReal(const char* text, std::int32_t* errorPosition);

}  // namespace System
