// Decimal text to extended and currency values, with the national
// decimal character.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/short_string.h"
#include "sysutils/float_digits.h"

namespace SysUtils {

// Parses [spaces] [sign] digits [DecimalChar digits] [("E"|"e") [sign]
// digits] [spaces] - the whole text - and stores the value at `result`
// (long double for fvExtended, Currency rounded to nearest for
// fvCurrency). Thousands separators are not accepted. Exponent digits are
// read only while the exponent stays below 500. Fails, leaving no
// meaningful value, on any other text, and when the value overflows or
// does not fit a currency. Runs with every floating-point exception
// masked and restores the caller's control word with nothing pending.
bool ParseFloatBuffer(const char* text, void* result, TFloatValue valueType);
// The same for the count characters at text (zero bytes included).
bool ParseFloatCounted(const char* text, std::size_t count, void* result, TFloatValue valueType);

// The whole text as a value; EConvertError "'<text>' is not a valid
// floating point value" when it is not one.
long double ParseFloat(System::ConstShortStringPtr text);
Currency ParseCurrency(System::ConstShortStringPtr text);

}  // namespace SysUtils
