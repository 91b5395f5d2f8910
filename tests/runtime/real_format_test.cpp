#include "runtime/real_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "extended_oracle.h"
#include "runtime/fpu_control.h"
#include "support/fp_trap.h"

namespace {

using System::RealToShort;
using System::ShortString;

std::string Short(long double x, int width, int decimals, int maximum = 255) {
  ShortString<255> s;
  RealToShort(x, width, decimals, s.Raw(), maximum);
  return std::string(s.View());
}

std::string Chars(long double x, int width, int decimals, int maximum) {
  char buffer[300];
  std::memset(buffer, '#', sizeof buffer);
  System::RealToChars(x, width, decimals, buffer, maximum);
  EXPECT_EQ(buffer[std::strlen(buffer) + 1], '#') << "wrote past the terminator";
  return buffer;
}

long double Bits(std::uint64_t significand, int biasedExponent, bool negative = false) {
  unsigned char raw[16] = {};
  std::memcpy(raw, &significand, 8);
  raw[8] = static_cast<unsigned char>(biasedExponent);
  raw[9] = static_cast<unsigned char>((biasedExponent >> 8) | (negative ? 0x80 : 0));
  long double x;
  std::memcpy(&x, raw, sizeof x);
  return x;
}

struct TextCase {
  long double x;
  int width, decimals, maximum;
  const char* text;
};

TEST(RealToShort, FixedAndScientificText) {
  if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the 64-bit significand";
  const TextCase cases[] = {
      // halves round away from zero on the 18-digit string
      {1.5L, 0, 0, 255, "2"},
      {2.5L, 0, 0, 255, "3"},
      {0.6L, 0, 0, 255, "1"},  // carry out of an empty digit string
      {0.4L, 0, 0, 255, "0"},
      {0.05L, 0, 1, 255, "0.1"},
      {999.5L, 0, 0, 255, "1000"},
      {9.96L, 0, 1, 255, "10.0"},  // 9s that overflow end the string
      {-0.004L, 0, 1, 255, "-0.0"},  // the sign stays on a value that rounds to 0
      {123.456L, 0, 2, 255, "123.46"},
      {123.456L, 10, 2, 255, "    123.46"},
      {0.000123L, 0, 8, 255, "0.00012300"},
      {1.0L, 0, 25, 255, "1.000000000000000000"},  // decimals clamped to 18
      {1e35L, 0, 0, 255, "100000000000000000000000000000000000"},
      {1e36L, 0, 0, 255, " 1.00000000000000000E+0036"},  // fixed switches to 18 digits
      {1e40L, 0, 2, 255, " 1.00000000000000000E+0040"},
      // no decimals: scientific with max(w - 8, 2) digits, filling w >= 10
      {0.0L, 10, -1, 255, " 0.0E+0000"},
      {0.0L, 0, -1, 255, " 0.0E+0000"},
      {-1.5L, 0, -1, 255, "-1.5E+0000"},
      {1.5L, 12, -1, 255, " 1.500E+0000"},
      {12345.678L, 20, -1, 255, " 1.23456780000E+0004"},
      {9.99999L, 11, -1, 255, " 1.00E+0001"},
      {1.25e-300L, 0, -1, 255, " 1.3E-0300"},
      {-7e4000L, 26, -1, 255, "-7.00000000000000000E+4000"},
      // maximum length cuts the text and the padding
      {123.456L, 0, 2, 3, "123"},
      {1.0L, 10, 1, 5, "  1.0"},
      {1.0L, 10, 1, 0, ""},
      // infinities and NaNs
      {std::numeric_limits<long double>::infinity(), 0, 2, 255, "INF"},
      {-std::numeric_limits<long double>::infinity(), 6, -1, 255, "  -INF"},
      {std::numeric_limits<long double>::quiet_NaN(), 0, 2, 255, "NAN"},
      // denormals count as 0
      {std::numeric_limits<long double>::denorm_min(), 11, -1, 255, " 0.00E+0000"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text);
    EXPECT_EQ(Short(c.x, c.width, c.decimals, c.maximum), c.text);
    EXPECT_EQ(Chars(c.x, c.width, c.decimals, c.maximum), c.text);
  }
}

TEST(RealToShort, LongestTextsFitAndStayWithinTheMaximum) {
  // Just below 10^36 with 18 decimals is the longest text: sign, 36 digits,
  // point, 18 decimals.
  long double x = -9.99999999999999e35L;
  char text[System::kRealTextCapacity];
  std::int32_t n = System::FormatRealDigits(x, 18, text);
  EXPECT_EQ(n, 56);
  // The short string stops at 255 however wide the field.
  EXPECT_EQ(Short(1.0L, 1000, 1).size(), 255u);
  struct {
    ShortString<4> s;
    unsigned char guard[8];
  } bounded{};
  std::memset(bounded.guard, 0xA5, sizeof bounded.guard);
  RealToShort(x, 0, 18, bounded.s.Raw(), 4);
  EXPECT_EQ(bounded.s.View(), "-999");
  for (unsigned char g : bounded.guard) EXPECT_EQ(g, 0xA5);
}

TEST(RealToShort, FirstDigitNeverZeroWhenTheExponentEstimateIsHigh) {
  if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the 64-bit significand";
  // For 2^-681 the estimate of the decimal exponent is one too large.
  EXPECT_EQ(Short(std::ldexp(1.0L, -681), 23, -1), " 9.96719495109757E-0206");
  // Every power of two: the digit string starts with a non-zero digit.
  for (int k = -16382; k <= 16383; ++k) {
    char digits[18];
    std::int32_t e;
    ASSERT_TRUE(System::RealDecimalDigits(std::ldexp(1.0L, k), digits, &e));
    ASSERT_NE(digits[0], '0') << "2^" << k;
  }
}

// The 18 digits and the exponent against the exact model of the specified
// scaling, bit for bit, for powers of two and ten and random values.
TEST(RealDecimalDigits, MatchTheExactModelOfTheScaling) {
  if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the 64-bit significand";
  std::vector<long double> values;
  for (int k = -16382; k <= 16383; k += 1) values.push_back(std::ldexp(1.0L, k));
  // 10^k rounded, and 1 / that, for the whole range.
  Oracle::BigUint power(1);
  for (int k = 0; k <= 4931; ++k, power.MulSmall(10)) {
    Oracle::Ext p = Oracle::Round(power, 0);
    values.push_back(Oracle::ToLongDouble(p));
    values.push_back(Oracle::ToLongDouble(Oracle::Div(Oracle::FromU64(1), p)));
  }
  values.push_back(std::numeric_limits<long double>::max());
  values.push_back(std::numeric_limits<long double>::min());
  values.push_back(999999999999999999.5L);
  values.push_back(99999999999999999.5L);
  values.push_back(0.99999999999999999995L);
  std::mt19937_64 rng(20261216);
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t m = rng() | (std::uint64_t{1} << 63);
    int q = 1 + static_cast<int>(rng() % 0x7FFE);
    values.push_back(Bits(m, q, rng() & 1));
  }
  int mismatches = 0;
  for (long double x : values) {
    if (!std::isnormal(x)) continue;
    char digits[18];
    std::int32_t e = 0;
    ASSERT_TRUE(System::RealDecimalDigits(x, digits, &e));
    Oracle::DecimalDigits want = Oracle::ScaledDigits(x);
    if (std::string(digits, 18) != want.digits || e != want.exponent) {
      if (++mismatches <= 10)
        ADD_FAILURE() << std::hexfloat << x << ": got " << std::string(digits, 18) << "e" << e
                      << ", model " << want.digits << "e" << want.exponent;
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << values.size();
}

TEST(RealToShort, RestoresTheCallersControlWordWithNothingPending) {
  TestSupport::FpuTrapScope defaults;  // 0x1332: overflow and invalid trap
  const std::uint16_t before = System::GetControlWord();
  const long double values[] = {std::numeric_limits<long double>::max(), std::numeric_limits<long double>::min(),
                                std::numeric_limits<long double>::denorm_min(), 1.0L / 3.0L, -2.5e-4000L};
  for (long double x : values) {
    std::string text = Short(x, 0, -18) + Short(x, 0, 18);
    EXPECT_EQ(System::GetControlWord(), before);
    EXPECT_EQ(System::GetStatusWord() & 0x3F, 0) << text;
  }
}

}  // namespace
