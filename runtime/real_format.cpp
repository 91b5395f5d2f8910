/*
 * Turns 80-bit reals into decimal text. RealDecimalDigits estimates the decimal exponent from the
 * binary one, scales the value to an 18-digit integer and spells it out. FormatRealDigits rounds
 * those digits to the requested count and lays them out in fixed or exponent form. RealToShort and
 * RealToChars pick the digit count from width and decimals and right-justify the text into a
 * length-prefixed or a NUL-terminated buffer.
 */
#include "runtime/real_format.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"
#include "runtime/fpu_control.h"
#include "runtime/integer_text.h"
#include "runtime/power_of_ten.h"
#include "runtime/x87_instructions.h"

namespace System {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Nine decimal digits of v < 10^9, leading zeros included.
void NineDigits(std::uint32_t v, char* out) {
  // One lone leading digit, then four pairs from the table filled from the right: 123456789 gives
  // '1', then 23, 45, 67, 89.
  out[0] = static_cast<char>('0' + v / 100000000);
  v %= 100000000;
  for (int i = 3; i >= 0; --i) {
    std::uint32_t pair = v % 100;
    v /= 100;
    std::memcpy(out + 1 + 2 * i, kDigitPairs + 2 * pair, 2);
  }
}

struct RealParts {
  std::uint64_t significand;
  std::uint32_t biasedExponent;
  bool negative;
};

RealParts Decompose(long double x) {
  unsigned char raw[10];
  std::memcpy(raw, &x, sizeof raw);
  RealParts parts;
  std::memcpy(&parts.significand, raw, 8);
  std::uint16_t top = static_cast<std::uint16_t>(raw[8] | (raw[9] << 8));
  parts.biasedExponent = top & 0x7FFFu;
  parts.negative = (top & 0x8000u) != 0;
  return parts;
}

// The scaling step: |x| times 10^(17 - e), rounded to an integer of
// exactly 18 digits, e corrected when the estimate was off by one.
std::uint64_t ScaledInteger(long double x, std::int32_t* exponent) {
  // Scaling and rounding run under ConversionControlWord, not under the caller's control word.
  ControlWordScope conversion(ConversionControlWord);
  long double a = __builtin_fabsl(x);
  X87::Barrier(a);
  std::int32_t e = *exponent;
  long double y = ScaleByPowerOfTen(a, 17 - e);
  // The estimate can be one too large for negative binary exponents; then
  // the scaled value lacks its first digit.
  if (y < 1e17L) {
    y *= 10;
    --e;
  }
  long double r = X87::RoundToIntegral(y);
  // Rounding may carry into a 19th digit; dividing by ten restores 18 digits and moves e up.
  if (r >= 1e18L) {
    r = X87::RoundToIntegral(r / 10);
    ++e;
    if (r >= 1e18L) {  // 999...9.5 rounded up to 10^18: the same as 10^17, one place higher
      r = 1e17L;
      ++e;
    }
  }
  std::uint64_t v = static_cast<std::uint64_t>(X87::StoreInt64(r));
  *exponent = e;
  return v;
}

}  // namespace

bool RealDecimalDigits(long double x, char digits[18], std::int32_t* exponent) {
  RealParts parts = Decompose(x);
  // Zero, denormals, infinities and NaNs give no digits; FormatRealDigits then prints zeros.
  if (parts.biasedExponent == 0 || parts.biasedExponent == 0x7FFF) return false;
  // High 16 bits of the signed product: an estimate of the decimal exponent.
  std::int32_t e = (static_cast<std::int32_t>(parts.biasedExponent) - 16383) * 19728 >> 16;
  std::uint64_t v = ScaledInteger(x, &e);
  NineDigits(static_cast<std::uint32_t>(v / 1000000000u), digits);
  NineDigits(static_cast<std::uint32_t>(v % 1000000000u), digits + 9);
  *exponent = e;
  return true;
}

std::int32_t FormatRealDigits(long double x, std::int32_t d, char* out) {
  d = std::clamp(d, -18, 18);
  RealParts parts = Decompose(x);
  char* p = out;
  if (parts.biasedExponent == 0x7FFF) {
    // A significand whose top 16 bits are 0x8000 prints as INF, with a sign; any other prints as
    // NAN without one.
    if ((parts.significand >> 48) == 0x8000) {
      if (parts.negative) *p++ = '-';
      std::memcpy(p, "INF", 3);
    } else {
      std::memcpy(p, "NAN", 3);
    }
    return static_cast<std::int32_t>(p - out) + 3;
  }
  char digits[18];
  std::int32_t count = 0;  // digits in the string; past it every digit reads as '0'
  std::int32_t e = 0;
  if (RealDecimalDigits(x, digits, &e)) count = 18;

  bool fixed = d >= 0;
  // Fixed form with e >= 36 switches to exponent form with 18 digits.
  if (fixed && e >= 36) {
    fixed = false;
    d = -18;
  }
  // Example: 1234.567 with d = 2 has e = 3, so n = 6; digits[6] is '7', giving "123457", printed
  // as 1234.57.
  std::int32_t n = fixed ? d + e + 1 : -d;  // digits to keep
  // The value rounds away entirely at this precision: every digit prints as '0'.
  if (n < 0) {
    count = 0;
  } else if (n < count) {
    bool roundUp = digits[n] >= '5';
    count = n;
    if (roundUp) {
      std::int32_t i = n - 1;
      while (i >= 0 && digits[i] == '9') --i;  // a 9 that overflows ends the string
      // All kept digits were 9 (or n = 0 with a first digit of 5 or more): the result is 1 one
      // place higher, e.g. 0.09 with d = 1 becomes 0.1.
      if (i < 0) {
        digits[0] = '1';
        count = 1;
        ++e;
      } else {
        ++digits[i];
        count = i + 1;
      }
    }
  }

  std::int32_t next = 0;
  auto put = [&](std::int32_t k) {
    // Positions past count print as '0'.
    for (; k > 0; --k, ++next) *p++ = next < count ? digits[next] : '0';
  };
  if (fixed) {
    if (parts.negative) *p++ = '-';
    if (e < 0) *p++ = '0';
    else put(e + 1);
    if (d > 0) {
      *p++ = '.';
      // Zeros between the point and the first digit: e = -3, d = 5 gives 2 zeros, then 3 digits,
      // as in 0.00123.
      std::int32_t zeros = e < 0 ? std::min(d, -e - 1) : 0;
      std::memset(p, '0', static_cast<std::size_t>(zeros));
      p += zeros;
      put(d - zeros);
    }
  } else {
    *p++ = parts.negative ? '-' : ' ';
    put(1);
    if (-d > 1) {
      *p++ = '.';
      put(-d - 1);
    }
    *p++ = 'E';
    *p++ = e < 0 ? '-' : '+';
    std::int32_t m = e < 0 ? -e : e;
    // The exponent always has four digits: e = 5 prints E+0005.
    for (std::int32_t div = 1000; div > 0; div /= 10) *p++ = static_cast<char>('0' + m / div % 10);
  }
  return static_cast<std::int32_t>(p - out);
}

namespace {
std::int32_t RealText(long double x, std::int32_t width, std::int32_t decimals, char* text) {
  std::int32_t request = decimals;
  // Negative decimals request exponent form with width - 8 digits and at least 2; the form takes k
  // + 8 characters for k digits, so width 17 gives 9 digits that fill it exactly.
  if (decimals < 0) request = static_cast<std::int32_t>(std::min<std::int64_t>(8 - std::int64_t{width}, -2));
  return FormatRealDigits(x, std::max(request, -18), text);
}
}  // namespace

void RealToShort(long double x, std::int32_t width, std::int32_t decimals,
                 ShortStringPtr destination, std::int32_t maximum) {
  char text[kRealTextCapacity];
  std::int32_t c = RealText(x, width, decimals, text);
  // The length goes into byte 0 and the text into the bytes after it; maximum is clamped to 0 to
  // 255 so it fits that byte.
  destination[0] = static_cast<unsigned char>(
      JustifyRight(text, c, width, reinterpret_cast<char*>(destination + 1), std::clamp(maximum, 0, 255)));
}

void RealToChars(long double x, std::int32_t width, std::int32_t decimals, char* destination,
                 std::int32_t maximum) {
  char text[kRealTextCapacity];
  std::int32_t c = RealText(x, width, decimals, text);
  // The terminator goes right after the justified text.
  destination[JustifyRight(text, c, width, destination, maximum)] = '\0';
}

TAVRIL_EXPORT(2349, "RealToShort", Routine, &RealToShort);
TAVRIL_EXPORT(2218, "RealToChars", Routine, &RealToChars);

}  // namespace System
