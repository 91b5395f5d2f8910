#include "sysutils/float_digits.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"
#include "runtime/fpu_control.h"
#include "runtime/real_format.h"
#include "runtime/x87_instructions.h"

namespace SysUtils {

namespace {

void SetZero(TFloatDigits* r) {
  r->Exponent = 0;
  r->Negative = 0;
  r->Digits[0] = '\0';
}

// Eighteen decimal digits of v < 10^18, leading zeros included.
void EighteenDigits(std::uint64_t v, char* out) {
  for (int i = 17; i >= 0; --i) {
    out[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

// Cuts the digit string after n digits (n < count), rounding half up on
// digit n + 1; a carry out of the first digit leaves "1" one place higher.
// Returns the new count.
std::int32_t RoundDigits(char* digits, std::int32_t count, std::int32_t n, std::int32_t* exponent) {
  if (n >= count) return count;
  if (digits[n] < '5') return n;
  std::int32_t i = n - 1;
  while (i >= 0 && digits[i] == '9') --i;
  if (i < 0) {
    digits[0] = '1';
    ++*exponent;
    return 1;
  }
  ++digits[i];
  return i + 1;
}

// Drops trailing zeros and stores the digits; zero when none are left.
void Finish(TFloatDigits* r, const char* digits, std::int32_t count, std::int32_t exponent,
            bool negative) {
  while (count > 0 && digits[count - 1] == '0') --count;
  if (count == 0) {
    SetZero(r);
    return;
  }
  std::memcpy(r->Digits, digits, static_cast<std::size_t>(count));
  r->Digits[count] = '\0';
  r->Exponent = static_cast<std::int16_t>(exponent);
  r->Negative = negative ? 1 : 0;
}

void DigitsOfExtended(TFloatDigits* r, long double x, std::int32_t precision, std::int32_t decimals) {
  unsigned char raw[10];
  std::memcpy(raw, &x, sizeof raw);
  std::uint64_t significand;
  std::memcpy(&significand, raw, 8);
  const std::uint32_t top = static_cast<std::uint32_t>(raw[8] | (raw[9] << 8));
  const std::uint32_t biased = top & 0x7FFFu;
  const bool negative = (top & 0x8000u) != 0;
  if (biased == 0) {  // zero or denormal
    SetZero(r);
    return;
  }
  // An unnormal (integer bit clear above the denormal range) is no number
  // to the coprocessor either: it rejects it as an invalid operand.
  const bool unnormal = (significand >> 63) == 0;
  if (biased == 0x7FFF || unnormal) {
    r->Digits[0] = '\0';
    if (biased == 0x7FFF && (significand >> 48) == 0x8000) {
      r->Exponent = kDigitsInfinite;
      r->Negative = negative ? 1 : 0;
    } else {
      r->Exponent = kDigitsNotANumber;
      r->Negative = 0;
    }
    return;
  }
  char digits[18];
  std::int32_t e = 0;
  System::RealDecimalDigits(x, digits, &e);
  ++e;  // 0.d1d2... * 10^e
  const std::int64_t wanted = std::int64_t{decimals} + e;
  if (wanted < 0) {
    SetZero(r);
    return;
  }
  std::int32_t n = static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 0, std::max(precision, 0)));
  std::int32_t count = n >= 18 ? 18 : RoundDigits(digits, 18, n, &e);
  Finish(r, digits, count, e, negative);
}

void DigitsOfCurrency(TFloatDigits* r, Currency c, std::int32_t decimals) {
  if (c == 0) {
    SetZero(r);
    return;
  }
  constexpr std::uint64_t kE18 = 1000000000000000000ull;
  std::uint64_t magnitude = c < 0 ? 0ull - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
  std::int32_t d = std::max(decimals, 0);
  std::uint32_t lead = 0;
  if (d >= 4) {
    d = 4;
    while (magnitude >= kE18) {
      magnitude -= kE18;
      ++lead;
    }
  }
  std::uint64_t rounded;
  {
    // Round to nearest (ties to even) with nothing able to trap.
    System::ControlWordScope conversion(System::ConversionControlWord);
    long double v = static_cast<long double>(magnitude);
    System::X87::Barrier(v);
    static constexpr long double kDivisors[4] = {1e4L, 1e3L, 1e2L, 1e1L};
    if (d < 4) v /= kDivisors[d];
    v = System::X87::RoundToIntegral(v);
    rounded = static_cast<std::uint64_t>(System::X87::StoreInt64(v));
  }
  char all[19];
  char* digits = all + 1;
  EighteenDigits(rounded, digits);
  std::int32_t count = 18;
  char* first = digits;
  if (lead != 0) {
    all[0] = static_cast<char>('0' + lead);
    first = all;
    count = 19;
  } else {
    while (count > 0 && *first == '0') {
      ++first;
      --count;
    }
  }
  Finish(r, first, count, count - d, c < 0);
}

}  // namespace

void FloatDecimalDigits(TFloatDigits* result, const void* value, TFloatValue valueType,
                        std::int32_t precision, std::int32_t decimals) {
  if (valueType == fvCurrency) {
    Currency c;
    std::memcpy(&c, value, sizeof c);
    DigitsOfCurrency(result, c, decimals);
  } else {
    long double x = 0;
    std::memcpy(&x, value, 10);
    DigitsOfExtended(result, x, precision, decimals);
  }
}

TAVRIL_EXPORT(1867, "FloatDecimalDigits", Routine, &FloatDecimalDigits);

}  // namespace SysUtils
