/*
 * Converts decimal text to an 80-bit real. ParseReal reads an optional sign, the integer and
 * fraction digits into one x87 accumulator under the conversion control word, then scales once by
 * ten to the power of the exponent minus the fraction places. TextToReal skips leading spaces,
 * calls ParseReal and accepts the result only when the rest of the text was consumed; otherwise it
 * turns the stop index into an error position. ShortToReal and CharsToReal only supply the
 * character span of a short string or a zero-terminated string.
 */
#include "runtime/real_parse.h"

#include <cstring>

#include "runtime/exports.h"
#include "runtime/fpu_control.h"
#include "runtime/integer_text.h"
#include "runtime/power_of_ten.h"
#include "runtime/x87_instructions.h"

namespace System {

namespace {

// Decimal places beyond this many cannot change the result (every digit
// string scaled by 10^-(this) is far below the smallest denormal) and
// would overflow the exponent arithmetic.
constexpr std::int32_t kPlacesLimit = 1 << 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseReal(const char* text, std::size_t count, std::size_t* stop, long double* value) {
  if (count == 0) {
    *stop = 0;
    return false;
  }
  ControlWordScope conversion(ConversionControlWord);
  std::size_t i = 0;
  bool negative = false;
  // At most one sign character is consumed; a leading space counts like '+', so " 7" and "+7" both
  // give 7.
  if (text[0] == ' ' || text[0] == '+' || text[0] == '-') negative = text[i++] == '-';
  std::size_t mantissaStart = i;
  long double x = 0;
  X87::Barrier(x);
  for (; i < count && IsDigit(text[i]); ++i) x = 10 * x + (text[i] - '0');
  std::int32_t places = 0;
  if (i < count && text[i] == '.') {
    for (++i; i < count && IsDigit(text[i]); ++i) {
      x = 10 * x + (text[i] - '0');
      // Every fraction digit is still folded into x, but the count stops at the limit so exponent
      // - places cannot overflow; for "1.25", x = 125 and places = 2.
      if (places < kPlacesLimit) ++places;
    }
  }
  // A lone "." passes this test because i moved past it, so "." parses as 0 with stop 1.
  if (i == mantissaStart) {  // neither a digit nor "."
    *stop = i;
    return false;
  }
  std::int32_t exponent = 0;
  if (i < count && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    std::size_t used = 0;
    bool ok = ParseInteger(text + i, count - i, &used, &exponent);
    i += used;
    if (!ok || exponent <= -4999 || exponent >= 4999) {
      *stop = i;
      return false;
    }
  }
  *stop = i;
  // Example "12.5E3": x = 125, places = 1, exponent = 3, so the scale is 10^2 and the result is
  // 12500.
  x = ScaleByPowerOfTen(x, exponent - places);
  if (negative) x = -x;
  // Failure here leaves *stop set past the consumed text and *value untouched.
  if (X87::StatusAfter(x) & (X87::kStatusInvalid | X87::kStatusOverflow)) return false;
  *value = x;
  return true;
}

namespace {
long double TextToReal(const char* text, std::size_t count, std::int32_t* errorPosition) {
  std::size_t start = Detail::SkipSpaces(text, count);
  std::size_t stop = 0;
  long double value = 0;
  // Trailing characters, spaces included, fail the conversion; for " 1.5x", start = 1 and stop =
  // 3, so the error position comes from index 4.
  if (ParseReal(text + start, count - start, &stop, &value) && start + stop == count) {
    *errorPosition = 0;
    return value;
  }
  *errorPosition = Detail::ErrorPosition(start + stop);
  return 0;
}
}  // namespace

long double ShortToReal(ConstShortStringPtr text, std::int32_t* errorPosition) {
  // text[0] is the length byte, so the characters start at text + 1.
  return TextToReal(reinterpret_cast<const char*>(text + 1), text[0], errorPosition);
}

long double CharsToReal(const char* text, std::int32_t* errorPosition) {
  return TextToReal(text, std::strlen(text), errorPosition);
}

TAVRIL_EXPORT(2278, "ShortToReal", Routine, &ShortToReal);
TAVRIL_EXPORT(2354, "CharsToReal", Routine, &CharsToReal);

}  // namespace System
