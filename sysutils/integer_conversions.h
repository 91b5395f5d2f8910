// 32-bit integers to and from text.
#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace SysUtils {

// Decimal text ("%d").
System::ShortString<255> IntegerText(std::int32_t value);
// Upper-case hexadecimal of the 32-bit pattern, zero-padded to `digits`
// places when digits is below 16 ("%.*x").
System::ShortString<255> HexText(std::int32_t value, std::int32_t digits);
// The whole text (leading spaces allowed; "$" hexadecimal) as an integer;
// raises EConvertError "'<text>' is not a valid integer value" otherwise.
std::int32_t IntegerFromText(System::ConstShortStringPtr text);
// The same, with `fallback` instead of the error.
std::int32_t IntegerFromTextOr(System::ConstShortStringPtr text, std::int32_t fallback);

}  // namespace SysUtils
