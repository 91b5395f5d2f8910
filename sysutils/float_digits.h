// The decimal digits of floating-point and currency values: the analysis
// every float text of the standard utilities starts from.
#pragma once
#include <cstdint>

#include "runtime/type_info_records.h"

namespace SysUtils {

// A currency value: the amount times 10000 (four implied decimals).
using Currency = std::int64_t;

enum TFloatValue : std::uint8_t { fvExtended = 0, fvCurrency = 1 };
enum TFloatFormat : std::uint8_t { ffGeneral = 0, ffExponent = 1, ffFixed = 2, ffNumber = 3, ffCurrency = 4 };

// Their type-info records.
System::PTypeInfo FloatValueTypeInfo();
System::PTypeInfo FloatFormatTypeInfo();

inline constexpr std::int16_t kDigitsInfinite = 0x7FFF;
inline constexpr std::int16_t kDigitsNotANumber = -0x8000;

// value = 0.d1d2d3... * 10^Exponent. Zero has Exponent 0 and no digits;
// infinities have Exponent 0x7FFF, not-a-number 0x8000 (both no digits).
struct TFloatDigits {
  std::int16_t Exponent;
  std::uint8_t Negative;  // non-zero for a negative value
  char Digits[21];        // '1'..'9' first, no trailing '0', zero-terminated
};
static_assert(sizeof(TFloatDigits) == 24);

// The significant digits of the value at `value` (a long double for
// fvExtended, a Currency for fvCurrency), rounded half up to at most
// `precision` significant digits and at most `decimals` digits after the
// decimal point. A value that rounds to zero is zero without sign.
// Extended values are scaled once to an 18-digit integer first; currency
// values are exact (precision plays no part for them).
void FloatDecimalDigits(TFloatDigits* result, const void* value, TFloatValue valueType,
                        std::int32_t precision, std::int32_t decimals);

}  // namespace SysUtils
