/*
 * Converts between the 6-byte real and the 80-bit extended format by moving bits: the exponent is
 * rebased between bias 129 and 16383, and the 39 stored fraction bits sit right under the extended
 * format's explicit leading 1. Reading is exact; writing rounds to 40 significant bits and reports
 * overflow as a runtime error.
 */
#include "runtime/real48.h"

#include <cstring>

#include "runtime/exports.h"
#include "runtime/runtime_errors.h"

namespace System {

namespace {
constexpr std::int32_t kBiasDifference = 16383 - 129;  // 80-bit bias minus 6-byte bias
}

long double Real48ToExtended(const std::uint8_t* source) {
  if (source[0] == 0) return 0.0L;
  std::uint64_t fraction = 0;
  // Byte 1 ends up lowest; bit 39 is the sign.
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | source[i];
  bool negative = (fraction >> 39) & 1;
  fraction &= (std::uint64_t{1} << 39) - 1;
  // The explicit integer bit goes to bit 63 and the fraction to bits 62 to 24.
  std::uint64_t significand = (std::uint64_t{1} << 63) | (fraction << 24);
  std::uint16_t top = static_cast<std::uint16_t>((source[0] + kBiasDifference) | (negative ? 0x8000 : 0));
  unsigned char raw[sizeof(long double)] = {};
  std::memcpy(raw, &significand, 8);
  std::memcpy(raw + 8, &top, 2);
  long double x;
  std::memcpy(&x, raw, sizeof x);
  return x;
}

__attribute__((noinline)) void ExtendedToReal48(long double x, std::uint8_t* destination) {
  unsigned char raw[10];
  std::memcpy(raw, &x, sizeof raw);
  std::uint64_t significand;
  std::memcpy(&significand, raw, 8);
  std::int32_t q = (raw[8] | (raw[9] << 8)) & 0x7FFF;
  bool negative = (raw[9] & 0x80) != 0;
  // 64 bits to 40, rounding up on the first dropped bit; a carry out of
  // the top moves the leading 1 one place up.
  std::uint64_t kept = (significand >> 24) + ((significand >> 23) & 1);
  if (kept >> 40) {
    kept >>= 1;
    ++q;
  }
  std::int32_t exponent = q - kBiasDifference;
  // A zero or denormal input (q == 0) and anything below the format's smallest exponent store all
  // six bytes as 0.
  if (q == 0 || exponent <= 0) {
    std::memset(destination, 0, 6);
    return;
  }
  // Infinities and NaNs have q = 0x7FFF and land here too.
  if (exponent > 255) ReportErrorIndex(ErrOverflow, __builtin_return_address(0));
  std::uint64_t fraction = kept & ((std::uint64_t{1} << 39) - 1);
  destination[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) {
    destination[i] = static_cast<std::uint8_t>(fraction);
    fraction >>= 8;
  }
  if (negative) destination[5] |= 0x80;
}

TAVRIL_EXPORT(2370, "Real48ToExtended", Routine, &Real48ToExtended);
TAVRIL_EXPORT(2371, "ExtendedToReal48", Routine, &ExtendedToReal48);

}  // namespace System
