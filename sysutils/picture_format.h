// Floating-point and currency values through picture formats such as
// "#,##0.00;(#,##0.00);zero".
//
// A picture has up to three sections separated by ";" (positive, negative,
// zero). Text in apostrophes or quotation marks is literal (a ";" inside
// does not separate). Within a section "0" is a digit that always shows,
// "#" a digit shown when needed, the first "." places the decimal
// character, a "," anywhere switches on thousands separators, "E+", "E-",
// "e+", "e-" switch to scientific notation with the following "0"s as the
// minimum exponent digits (at most 4); every other character is written
// as it is. An empty or missing section falls back to the first; an empty
// first section gives the general float text.
#pragma once
#include <cstdint>

#include "runtime/short_string.h"
#include "sysutils/float_digits.h"

namespace SysUtils {

// Writes the text for the value at `value` (long double or Currency)
// through the zero-terminated picture into buffer, at most capacity
// characters (no terminator); returns the count.
std::int32_t FloatPictureToBuffer(char* buffer, std::int32_t capacity, const void* value,
                                  TFloatValue valueType, const char* picture);

// Pictures of more than 223 characters raise EConvertError "Format string
// too long". The text is cut at 255 characters.
System::ShortString<255> FloatPictureText(System::ConstShortStringPtr picture, long double value);
System::ShortString<255> CurrencyPictureText(System::ConstShortStringPtr picture, Currency value);

}  // namespace SysUtils
