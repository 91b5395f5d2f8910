/*
 * FloatToBuffer turns a long double or Currency value into text. FloatDecimalDigits first fills a
 * TFloatDigits record with the sign, the digit string and the exponent. FloatToBuffer then writes
 * "INF" or "NAN" for the special exponents, or picks a format, writes any '-' sign and hands the
 * record to one of the writers. Each writer appends to a raw char pointer and returns the new end,
 * drawing digits through DigitSource. The ShortString wrappers write straight into the result's
 * characters and store the returned count as its length byte. Separators, the currency symbol and
 * the layouts are read from the national settings on every call.
 */
#include "sysutils/float_text.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"
#include "sysutils/national_settings.h"

namespace SysUtils {

namespace {

// The currency layouts: "$" the symbol, "*" the number, "@" ends the row.
// Rows 0-3 serve non-negative amounts, rows 4-19 negative ones.
constexpr char kCurrencyLayouts[20][6] = {
    "$*@@@", "*$@@@", "$ *@@", "* $@@", "($*)@", "-$*@@", "$-*@@", "$*-@@", "(*$)@", "-*$@@",
    "*-$@@", "*$-@@", "-* $@", "-$ *@", "* $-@", "$ *-@", "$ -*@", "*- $@", "($ *)", "(* $)"};

// Hands out the digits of r one by one, then '0's.
struct DigitSource {
  // Points into the zero-terminated r.Digits. Only Take advances it.
  const char* next;
  // Past the end it returns '0' without advancing, so writers may ask for more digits than were
  // computed: Digits "15" as a 3-digit integer part gives "150".
  char Take() { return *next != '\0' ? *next++ : '0'; }
  bool Remaining() const { return *next != '\0'; }
};

// Collects the digits least significant first; ten places hold any uint32. It then writes leading
// zeros up to minimumDigits and the digits in reverse order. The do-while makes v = 0 write "0"; v
// = 5 with minimumDigits 3 gives "005".
char* WriteUnsigned(char* p, std::uint32_t v, std::int32_t minimumDigits) {
  char digits[10];
  std::int32_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (std::int32_t i = n; i < minimumDigits; ++i) *p++ = '0';
  while (n > 0) *p++ = digits[--n];
  return p;
}

// Integer part and `digits` decimals of r, with or without thousands
// separators, without sign.
char* WriteFixed(char* p, const TFloatDigits& r, std::int32_t digits, bool thousands) {
  DigitSource source{r.Digits};
  // Exponent counts the integer digits. Zero or less means the integer part is "0".
  const std::int32_t x = r.Exponent;
  if (x <= 0) {
    *p++ = '0';
  } else {
    for (std::int32_t left = x; left > 0; --left) {
      *p++ = source.Take();
      // left includes the digit just written. A separator follows when a multiple of three digits
      // remains: "1234567" with ',' gives "1,234,567".
      if (thousands && left > 1 && (left - 1) % 3 == 0) *p++ = ThousandsChar;
    }
  }
  if (digits > 0) {
    *p++ = DecimalChar;
    // A negative exponent puts -x zeros first, at most `digits` of them. Exponent -2, Digits "5"
    // and 4 decimals give "0.0050".
    std::int32_t zeros = x < 0 ? std::min(-x, digits) : 0;
    std::memset(p, '0', static_cast<std::size_t>(zeros));
    p += zeros;
    for (std::int32_t i = zeros; i < digits; ++i) *p++ = source.Take();
  }
  return p;
}

char* WriteGeneral(char* p, const TFloatDigits& r, std::int32_t precision) {
  DigitSource source{r.Digits};
  const std::int32_t x = r.Exponent;
  // Scientific notation is used when the integer part is longer than precision or there are more
  // than three leading fractional zeros. Digits "1" with Exponent -4 gives "1E-5", and "15" with
  // Exponent 21 gives "1.5E20". The exponent has no '+' and no padding.
  if (x > precision || x < -3) {
    *p++ = source.Take();
    if (source.Remaining()) {
      *p++ = DecimalChar;
      while (source.Remaining()) *p++ = source.Take();
    }
    *p++ = 'E';
    std::int32_t e = x - 1;
    if (e < 0) *p++ = '-';
    return WriteUnsigned(p, static_cast<std::uint32_t>(e < 0 ? -e : e), 1);
  }
  if (x > 0) {
    // Plain notation with integer digits: "15" with Exponent 3 gives "150". The decimal character
    // appears only if digits remain.
    for (std::int32_t i = 0; i < x; ++i) *p++ = source.Take();
    if (source.Remaining()) {
      *p++ = DecimalChar;
      while (source.Remaining()) *p++ = source.Take();
    }
    return p;
  }
  *p++ = '0';
  // For Exponent 0 to -3, "25" with Exponent -1 gives "0.025". An empty digit string (zero) gives
  // just "0".
  if (source.Remaining()) {
    *p++ = DecimalChar;
    std::memset(p, '0', static_cast<std::size_t>(-x));
    p += -x;
    while (source.Remaining()) *p++ = source.Take();
  }
  return p;
}

char* WriteExponent(char* p, const TFloatDigits& r, std::int32_t precision, std::int32_t digits) {
  DigitSource source{r.Digits};
  *p++ = source.Take();
  *p++ = DecimalChar;
  // Exactly `precision` significant digits, padded with '0'. "125" with Exponent 3, precision 4
  // and digits 3 gives "1.250E+002".
  for (std::int32_t i = 1; i < precision; ++i) *p++ = source.Take();
  *p++ = 'E';
  // An empty digit string is zero, and its exponent is written as 0.
  std::int32_t e = r.Digits[0] == '\0' ? 0 : r.Exponent - 1;
  *p++ = e < 0 ? '-' : '+';
  // With 4 or more, the minimum is 0, so WriteUnsigned writes just the needed digits and at least
  // one.
  return WriteUnsigned(p, static_cast<std::uint32_t>(e < 0 ? -e : e), digits >= 4 ? 0 : digits);
}

char* WriteCurrency(char* p, const TFloatDigits& r, std::int32_t digits) {
  // The upper caps keep the row index inside kCurrencyLayouts. The layout supplies any sign as '-'
  // or parentheses, which is why FloatToBuffer writes no '-' for ffCurrency.
  const char* layout = r.Negative ? kCurrencyLayouts[4 + std::min<int>(NegativeCurrencyPlacement, 15)]
                                  : kCurrencyLayouts[std::min<int>(CurrencyPlacement, 3)];
  // Rows are padded with '@'. Row 4 "($*)@" with symbol "$" gives "($1,234.50)". The default case
  // copies '(', ')', '-' and ' ' as they are.
  for (int i = 0; i < 5 && layout[i] != '@'; ++i) {
    switch (layout[i]) {
      case '$':
        std::memcpy(p, CurrencySymbol.Chars(), CurrencySymbol.Length());
        p += CurrencySymbol.Length();
        break;
      case '*':
        p = WriteFixed(p, r, digits, true);
        break;
      default:
        *p++ = layout[i];
    }
  }
  return p;
}

System::ShortString<255> TextOf(const void* value, TFloatValue valueType, TFloatFormat format,
                                std::int32_t precision, std::int32_t digits) {
  System::ShortString<255> result;
  result.bytes[0] = static_cast<unsigned char>(
      FloatToBuffer(result.Chars(), value, valueType, format, precision, digits));
  return result;
}

}  // namespace

std::int32_t FloatToBuffer(char* buffer, const void* value, TFloatValue valueType,
                           TFloatFormat format, std::int32_t precision, std::int32_t digits) {
  // Currency ignores the caller's precision.
  precision = valueType == fvCurrency ? 19 : std::clamp(precision, 2, 18);
  TFloatDigits r;
  const bool wholeDigits = format == ffGeneral || format == ffExponent;
  // ffGeneral and ffExponent pass 9999 in place of the caller's decimal count.
  FloatDecimalDigits(&r, value, valueType, precision, wholeDigits ? 9999 : digits);
  if (r.Exponent == kDigitsInfinite || r.Exponent == kDigitsNotANumber) {
    // Returns before any sign is written, so a negative infinity is also "INF".
    std::memcpy(buffer, r.Exponent == kDigitsInfinite ? "INF" : "NAN", 3);
    return 3;
  }
  std::uint32_t kind = format;
  // Out-of-range formats, and integer parts longer than precision, fall back to ffGeneral. 1E20 in
  // ffFixed with precision 15 has Exponent 21, so it is written as "1E20".
  if (kind != ffExponent && (kind > ffCurrency || r.Exponent > precision)) kind = ffGeneral;
  char* p = buffer;
  if (r.Negative && kind != ffCurrency) *p++ = '-';
  // At most 18 decimals in every format.
  digits = std::min(digits, 18);
  switch (kind) {
    case ffExponent:
      p = WriteExponent(p, r, precision, digits);
      break;
    case ffFixed:
    case ffNumber:
      p = WriteFixed(p, r, digits, kind == ffNumber);
      break;
    case ffCurrency:
      p = WriteCurrency(p, r, digits);
      break;
    default:
      p = WriteGeneral(p, r, precision);
  }
  return static_cast<std::int32_t>(p - buffer);
}

System::ShortString<255> FloatText(long double value) {
  return TextOf(&value, fvExtended, ffGeneral, 15, 0);
}

System::ShortString<255> CurrencyText(Currency value) {
  // The 0 precision becomes 19 inside FloatToBuffer.
  return TextOf(&value, fvCurrency, ffGeneral, 0, 0);
}

System::ShortString<255> FloatTextFormatted(long double value, TFloatFormat format,
                                            std::int32_t precision, std::int32_t digits) {
  return TextOf(&value, fvExtended, format, precision, digits);
}

System::ShortString<255> CurrencyTextFormatted(Currency value, TFloatFormat format,
                                               std::int32_t digits) {
  return TextOf(&value, fvCurrency, format, 0, digits);
}

TAVRIL_EXPORT(1718, "FloatToBuffer", Routine, &FloatToBuffer);
TAVRIL_EXPORT(1689, "FloatText", Routine, &FloatText);
TAVRIL_EXPORT(1709, "CurrencyText", Routine, &CurrencyText);
TAVRIL_EXPORT(1703, "FloatTextFormatted", Routine, &FloatTextFormatted);
TAVRIL_EXPORT(1723, "CurrencyTextFormatted", Routine, &CurrencyTextFormatted);

}  // namespace SysUtils
