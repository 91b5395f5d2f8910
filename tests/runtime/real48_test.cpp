/*
 * Converts between long double and the six-byte Real48 layout. Byte 0 is the biased exponent (0
 * means the value 0), bytes 1 to 5 hold a 39-bit fraction from low to high, and the top bit of
 * byte 5 is the sign. A table checks rounding, carries, the limits and underflow to zero. A random
 * sweep decodes bytes by that formula and encodes them back. Death tests check that overflow ends
 * the process with runtime error 205 and that the error hook receives an address inside the
 * calling routine.
 */
#include "runtime/real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <unistd.h>

#include "runtime/runtime_errors.h"

namespace {

using Bytes = std::array<std::uint8_t, 6>;

Bytes ToReal48(long double x) {
  Bytes b;
  // Pre-filling with 0xEE makes any byte the conversion leaves unwritten show up in the
  // comparison.
  b.fill(0xEE);
  System::ExtendedToReal48(x, b.data());
  return b;
}

// For 1.0 the exponent byte is 0x81, that is 129, giving 2^(129-129) with fraction 0. 3.0 is
// 1.5·2^1, so the exponent byte is 0x82 and the fraction's top bit is 0x40 in byte 5, below the
// sign bit 0x80.
TEST(Real48, KnownEncodingsAndRounding) {
  struct Case {
    long double x;
    Bytes bytes;
  } const cases[] = {
      {1.0L, {0x81, 0, 0, 0, 0, 0}},
      {-1.0L, {0x81, 0, 0, 0, 0, 0x80}},
      {0.5L, {0x80, 0, 0, 0, 0, 0}},
      {3.0L, {0x82, 0, 0, 0, 0, 0x40}},
      {1.0L + std::ldexp(1.0L, -39), {0x81, 1, 0, 0, 0, 0}},  // last fraction bit
      {1.0L + std::ldexp(1.0L, -40), {0x81, 1, 0, 0, 0, 0}},  // first dropped bit rounds up
      {1.0L + std::ldexp(1.0L, -41), {0x81, 0, 0, 0, 0, 0}},
      {2.0L - std::ldexp(1.0L, -41), {0x82, 0, 0, 0, 0, 0}},  // the carry moves the exponent
      {-(2.0L - std::ldexp(1.0L, -40)), {0x82, 0, 0, 0, 0, 0x80}},
      {std::ldexp(2.0L - std::ldexp(1.0L, -39), 126), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},  // largest
      {std::ldexp(1.0L, -128), {0x01, 0, 0, 0, 0, 0}},  // smallest
      {std::ldexp(1.0L, -129), {0, 0, 0, 0, 0, 0}},
      {1e-40L, {0, 0, 0, 0, 0, 0}},
      {0.0L, {0, 0, 0, 0, 0, 0}},
      {-0.0L, {0, 0, 0, 0, 0, 0}},
      {std::numeric_limits<long double>::denorm_min(), {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << c.x);
    EXPECT_EQ(ToReal48(c.x), c.bytes);
  }
}

TEST(Real48, EveryRealSurvivesTheRoundTrip) {
  std::mt19937_64 rng(48);
  for (int i = 0; i < 100000; ++i) {
    Bytes b;
    std::uint64_t r = rng();
    for (int k = 0; k < 6; ++k) b[k] = static_cast<std::uint8_t>(r >> (8 * k));
    // An exponent byte of 0 means 0 whatever the fraction, so it would not round-trip; it is
    // forced to 1.
    if (b[0] == 0) b[0] = 1;
    long double x = System::Real48ToExtended(b.data());
    // The value by its definition: (-1)^s * 1.fraction * 2^(e - 129).
    std::uint64_t fraction = 0;
    // Bytes 5 down to 1 are assembled from high to low. Masking to 39 bits then removes the sign
    // bit.
    for (int k = 5; k >= 1; --k) fraction = (fraction << 8) | b[k];
    long double want = std::ldexp(1.0L + std::ldexp(static_cast<long double>(fraction & ((1ull << 39) - 1)), -39), b[0] - 129);
    if (b[5] & 0x80) want = -want;
    ASSERT_EQ(x, want);
    ASSERT_EQ(ToReal48(x), b);
  }
  Bytes zero{0, 0x12, 0x34, 0x56, 0x78, 0x9A};  // exponent byte 0: the value 0
  EXPECT_EQ(System::Real48ToExtended(zero.data()), 0.0L);
}

// noinline and the empty memory barrier keep this a real routine that performs the conversion, so
// the hook can check that the reported address lies within its body.
[[gnu::noinline]] void ConvertTooLarge(long double x) {
  std::uint8_t b[6];
  System::ExtendedToReal48(x, b);
  __asm__ __volatile__("" ::: "memory");
}

TEST(Real48DeathTest, OverflowIsErrorIndexEight) {
  // Both a finite value beyond the largest Real48 and an infinity end the process with exit code
  // 205 and a single CRLF-terminated message.
  EXPECT_EXIT(ConvertTooLarge(1e39L), testing::ExitedWithCode(205),
              "^Runtime error 205 at [0-9A-F]+ TID=[0-9]+\\.\r\n$");
  EXPECT_EXIT(ConvertTooLarge(-std::numeric_limits<long double>::infinity()), testing::ExitedWithCode(205),
              "^Runtime error 205 at [0-9A-F]+ TID=[0-9]+\\.\r\n$");
  // Rounding up into exponent 256.
  EXPECT_EXIT(ConvertTooLarge(std::ldexp(2.0L - std::ldexp(1.0L, -41), 126)), testing::ExitedWithCode(205),
              "^Runtime error 205 at [0-9A-F]+ TID=[0-9]+\\.\r\n$");
}

// The error is reported at the caller: the address lies inside the routine
// that called ExtendedToReal48.
void ExitWithAddressCheck(std::uint32_t index, const void* address) {
  auto a = reinterpret_cast<std::uintptr_t>(address);
  auto f = reinterpret_cast<std::uintptr_t>(&ConvertTooLarge);
  // The check requires both the overflow index and an address within 256 bytes after
  // ConvertTooLarge's entry point.
  const char* verdict = index == System::ErrOverflow && a > f && a < f + 256 ? "caller" : "elsewhere";
  // The verdict goes straight to descriptor 2 and the process leaves with _exit(3), so the death
  // test can match both the text and the exit code.
  ssize_t ignored = write(2, verdict, std::strlen(verdict));
  (void)ignored;
  _exit(3);
}

TEST(Real48DeathTest, OverflowIsReportedAtTheCaller) {
  EXPECT_EXIT(
      {
        System::RuntimeErrorHook = ExitWithAddressCheck;
        ConvertTooLarge(1e39L);
      },
      testing::ExitedWithCode(3), "^caller$");
}

}  // namespace
