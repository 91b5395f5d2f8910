/*
 * Parses decimal text into an extended or currency value. ParseFloatCounted skips blanks, reads a
 * sign, integer digits, a DecimalChar fraction and an exponent, accumulates every digit into one
 * long double with a power-of-ten scale, and scales once at the end. ParseFloatBuffer and the
 * short-string wrappers call it; the wrappers raise a convert error with the text when it fails.
 */
#include "sysutils/float_parse.h"

#include <cstring>

#include "runtime/exports.h"
#include "runtime/fpu_control.h"
#include "runtime/power_of_ten.h"
#include "runtime/x87_instructions.h"
#include "sysutils/convert_errors.h"
#include "sysutils/format_arguments.h"
#include "sysutils/national_settings.h"

namespace SysUtils {

namespace {

constexpr std::uint32_t kInvalidFloat = 65409;
// Exponent digits are read only while the value is below 500, so it stays at most 4999; any digits
// left unread then fail the end check, for example "1e5000" stops at 500 and returns false.
constexpr std::int32_t kExponentLimit = 500;
// Fraction digits beyond this many only push the value further below the
// smallest denormal; counting stops so the scale cannot overflow.
constexpr std::int32_t kScaleLimit = 1 << 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseFloatCounted(const char* text, std::size_t count, void* result, TFloatValue valueType) {
  // The scope keeps the conversion control word in force until return, covering both the
  // accumulation and the scaling.
  System::ControlWordScope conversion(System::ConversionControlWord);
  std::size_t i = 0;
  while (i < count && text[i] == ' ') ++i;
  bool negative = false;
  if (i < count && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t afterSign = i;
  long double v = 0;
  System::X87::Barrier(v);
  // Integer and fraction digits all go into one long double, and scale counts the fraction digits:
  // "12.5" gives v 125 and scale -1.
  for (; i < count && IsDigit(text[i]); ++i) v = v * 10 + (text[i] - '0');
  std::int32_t scale = 0;
  if (i < count && text[i] == DecimalChar) {
    for (++i; i < count && IsDigit(text[i]); ++i) {
      v = v * 10 + (text[i] - '0');
      if (scale > -kScaleLimit) --scale;
    }
  }
  // Fails when nothing was consumed after the sign, for example empty or blank text or a lone "-".
  if (i == afterSign) return false;
  if (i < count && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < count && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    std::int32_t exponent = 0;
    for (; i < count && IsDigit(text[i]) && exponent < kExponentLimit; ++i)
      exponent = exponent * 10 + (text[i] - '0');
    scale += negativeExponent ? -exponent : exponent;
  }
  while (i < count && text[i] == ' ') ++i;
  if (i != count) return false;
  // Currency is stored times 10000, so four more powers of ten are applied: "1.5" becomes 15 *
  // 10^(-1 + 4) = 15000.
  if (valueType == fvCurrency) scale += 4;
  v = System::ScaleByPowerOfTen(v, scale);
  if (negative) v = -v;
  System::X87::Barrier(v);
  if (valueType == fvCurrency) {
    // A value outside the int64 range shows up as the invalid or overflow status, which is checked
    // before anything is written to result.
    Currency c = System::X87::StoreInt64(v);
    if (System::GetStatusWord() & (System::X87::kStatusInvalid | System::X87::kStatusOverflow)) return false;
    std::memcpy(result, &c, sizeof c);
    return true;
  }
  // Only invalid and overflow reject an extended value; underflow is not checked, so very small
  // magnitudes are still stored.
  if (System::X87::StatusAfter(v) & (System::X87::kStatusInvalid | System::X87::kStatusOverflow)) return false;
  std::memcpy(result, &v, 10);
  return true;
}

bool ParseFloatBuffer(const char* text, void* result, TFloatValue valueType) {
  return ParseFloatCounted(text, std::strlen(text), result, valueType);
}

namespace {
[[noreturn]] void FailFloat(System::ConstShortStringPtr text) {
  FormatArgument argument = ShortStringArgument(text);
  RaiseConvertErrorFormatted(kInvalidFloat, &argument, 0);
}
}  // namespace

long double ParseFloat(System::ConstShortStringPtr text) {
  long double value = 0;
  // text[0] is the short string's length byte, and the characters follow it.
  if (!ParseFloatCounted(reinterpret_cast<const char*>(text + 1), text[0], &value, fvExtended))
    FailFloat(text);
  return value;
}

Currency ParseCurrency(System::ConstShortStringPtr text) {
  Currency value = 0;
  if (!ParseFloatCounted(reinterpret_cast<const char*>(text + 1), text[0], &value, fvCurrency))
    FailFloat(text);
  return value;
}

TAVRIL_EXPORT(1717, "ParseFloatBuffer", Routine, &ParseFloatBuffer);
TAVRIL_EXPORT(1688, "ParseFloat", Routine, &ParseFloat);
TAVRIL_EXPORT(1708, "ParseCurrency", Routine, &ParseCurrency);

}  // namespace SysUtils
