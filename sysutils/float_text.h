// Floating-point and currency values as text in the five float formats,
// following the national settings (separators, currency symbol, layouts).
#pragma once
#include <cstdint>

#include "runtime/short_string.h"
#include "sysutils/float_digits.h"

namespace SysUtils {

// The longest text FloatToBuffer writes: a 7-character currency symbol,
// parentheses and a space around 19 integer digits with 6 thousands
// separators, the decimal character and 18 decimals.
inline constexpr std::int32_t kFloatTextCapacity = 64;

// The value at `value` (fvExtended: long double, fvCurrency: Currency) as
// text in `format`:
//   ffGeneral   shortest of plain and scientific notation ("1E-5", "1.5E20")
//   ffExponent  d.ddd...E+nnn with `precision` digits, exponent padded to
//               `digits` places (4 or more: no padding)
//   ffFixed     `digits` decimals; ffNumber the same with thousands separators
//   ffCurrency  ffNumber placed in the currency layout
// Precision is clamped to 2..18 (19 for currency values); a value whose
// integer part needs more digits than that uses ffGeneral. Infinities are
// "INF", not-a-number "NAN". Writes at most kFloatTextCapacity characters
// (no terminator) and returns their count.
std::int32_t FloatToBuffer(char* buffer, const void* value, TFloatValue valueType,
                           TFloatFormat format, std::int32_t precision, std::int32_t digits);

// ffGeneral with 15 significant digits.
System::ShortString<255> FloatText(long double value);
// ffGeneral of a currency value (all its digits).
System::ShortString<255> CurrencyText(Currency value);
System::ShortString<255> FloatTextFormatted(long double value, TFloatFormat format,
                                            std::int32_t precision, std::int32_t digits);
System::ShortString<255> CurrencyTextFormatted(Currency value, TFloatFormat format,
                                               std::int32_t digits);

}  // namespace SysUtils
