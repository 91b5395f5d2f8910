#include "runtime/real_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "extended_oracle.h"
#include "runtime/fpu_control.h"
#include "runtime/real_format.h"
#include "support/fp_trap.h"

namespace {

using System::ShortString;

struct Parsed {
  long double value;
  std::int32_t position;
};

Parsed FromShort(std::string_view text) {
  ShortString<255> s(text);
  Parsed p{};
  p.value = System::ShortToReal(s.Raw(), &p.position);
  return p;
}

Parsed FromChars(const std::string& text) {
  Parsed p{};
  p.value = System::CharsToReal(text.c_str(), &p.position);
  return p;
}

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(ShortToReal, ValuesAndErrorPositions) {
  if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the 64-bit significand";
  struct Case {
    const char* text;
    long double value;
    std::int32_t position;
  };
  const Case cases[] = {
      {".", 0.0L, 0},  // a lone point is 0
      {"1.5e-3", 0.0015L, 0},
      {"  12.5", 12.5L, 0},
      {"+.5", 0.5L, 0},
      {"-2.", -2.0L, 0},
      {"1E$10", 1e16L, 0},  // the exponent takes the integer syntax
      {"7E-0", 7.0L, 0},
      {"12345678901234567890", 12345678901234567890.0L, 0},
      {"1E-4998", 0.0L, 0},  // below the smallest denormal: 0, not an error
      {"", 0.0L, 1},
      {"   ", 0.0L, 4},
      {"-", 0.0L, 2},
      {"- 5", 0.0L, 2},
      {"abc", 0.0L, 1},
      {"12.5 ", 0.0L, 5},
      {"1.2.3", 0.0L, 4},
      {"1e", 0.0L, 3},
      {"1E+", 0.0L, 4},
      {"1Ex", 0.0L, 3},
      {"e5", 0.0L, 1},
      {"1E5000", 0.0L, 7},  // exponent out of range
      {"1E4999", 0.0L, 7},
      {"1E-4999", 0.0L, 8},
      {"1E4998", 0.0L, 7},  // overflows
      {"1E99999999999", 0.0L, 12},  // the exponent's own overflow, at its 10th digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (Parsed p : {FromShort(c.text), FromChars(c.text)}) {
      EXPECT_EQ(p.position, c.position);
      EXPECT_TRUE(SameBits(p.value, c.value)) << p.value;
    }
  }
  // "-0" keeps its sign.
  EXPECT_TRUE(std::signbit(FromShort("-0").value));
}

// Digit strings with a point and an exponent, parsed bit for bit as the
// exact model folds and scales them.
TEST(ShortToReal, MatchesTheExactModelOfFoldingAndScaling) {
  if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the 64-bit significand";
  std::mt19937_64 rng(4);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    int length = 1 + static_cast<int>(rng() % 30);
    std::string digits;
    for (int k = 0; k < length; ++k) digits += static_cast<char>('0' + rng() % 10);
    int point = static_cast<int>(rng() % (length + 1));  // == length: no point
    int exponent = static_cast<int>(rng() % 9997) - 4998;
    std::string text = digits.substr(0, point) + (point < length ? "." + digits.substr(point) : "") +
                       "E" + std::to_string(exponent);
    long double want;
    try {
      want = Oracle::ParsedValue(digits, point < length ? length - point : 0, exponent);
    } catch (const std::range_error&) {
      continue;  // zero, denormal or overflow: covered by the table
    }
    Parsed got = FromShort(text);
    ASSERT_EQ(got.position, 0) << text;
    ASSERT_TRUE(SameBits(got.value, want)) << text << ": " << std::hexfloat << got.value << " model " << want;
    ++checked;
  }
  EXPECT_GT(checked, 15000);
}

// 17 significant digits survive text -> real -> text unchanged, and 18
// digits bring a real back within half a unit of the 18th digit.
TEST(ShortToReal, RoundTripsThroughText) {
  if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the 64-bit significand";
  std::mt19937_64 rng(17);
  for (int i = 0; i < 20000; ++i) {
    std::string text = rng() & 1 ? "-" : " ";
    text += static_cast<char>('1' + rng() % 9);
    text += '.';
    for (int k = 0; k < 16; ++k) text += static_cast<char>('0' + rng() % 10);
    int e = static_cast<int>(rng() % 9801) - 4900;
    char exponent[8];
    std::snprintf(exponent, sizeof exponent, "E%c%04d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    text += exponent;
    Parsed p = FromShort(text);
    ASSERT_EQ(p.position, 0) << text;
    ShortString<255> back;
    System::RealToShort(p.value, 25, -1, back.Raw(), 255);
    ASSERT_EQ(back.View(), text);
  }
  for (int i = 0; i < 20000; ++i) {
    long double x = std::ldexp(static_cast<long double>(rng()) + 1.0L, static_cast<int>(rng() % 32000) - 16000 - 64);
    ShortString<255> text;
    System::RealToShort(x, 26, -1, text.Raw(), 255);  // 18 digits
    Parsed p = FromShort(text.View());
    ASSERT_EQ(p.position, 0) << text.View();
    ASSERT_LE(std::fabs(p.value - x) / x, 5.5e-18L) << text.View();
  }
}

TEST(ShortToReal, ParsesUnderItsOwnControlWordAndRestoresTheCallers) {
  TestSupport::FpuTrapScope defaults;  // 0x1332: an overflow would trap
  const std::uint16_t before = System::GetControlWord();
  Parsed p{};
  EXPECT_EQ(TestSupport::ExpectFpTrap([&] { p = FromShort("1E4998"); }), TestSupport::FpTrap::None);
  EXPECT_EQ(p.position, 7);
  EXPECT_EQ(TestSupport::ExpectFpTrap([&] { p = FromShort(std::string(200, '9')); }), TestSupport::FpTrap::None);
  EXPECT_EQ(p.position, 0);
  p = FromShort("0.1");
  EXPECT_EQ(System::GetControlWord(), before);
  EXPECT_EQ(System::GetStatusWord() & 0x3F, 0);
}

TEST(CharsToReal, LongInputsAreParsedWhole) {
  // A million decimal places: each counts, none overflows the exponent
  // arithmetic.
  Parsed tiny = FromChars("0." + std::string(1000000, '0') + "1");
  EXPECT_EQ(tiny.position, 0);
  EXPECT_EQ(tiny.value, 0.0L);
  Parsed one = FromChars("1." + std::string(4000, '0'));
  EXPECT_EQ(one.position, 0);
  EXPECT_NEAR(one.value, 1.0L, 1e-18L);  // 10^4000 folded, then scaled back
  // Every digit is folded into the accumulator, zeros after the point too:
  // beyond about 4932 digits it overflows, a failure at the end of the text.
  for (const std::string& text : {std::string(5000, '9'), "1." + std::string(100000, '0')}) {
    Parsed p = FromChars(text);
    EXPECT_EQ(p.position, static_cast<std::int32_t>(text.size()) + 1);
    EXPECT_EQ(p.value, 0.0L);
  }
}

TEST(ParseReal, StopsAtTheFirstCharacterItCannotUse) {
  long double value = 0;
  std::size_t stop = 0;
  const char text[] = "3.25E2xyz";
  EXPECT_TRUE(System::ParseReal(text, 9, &stop, &value));
  EXPECT_EQ(stop, 6u);
  EXPECT_EQ(value, 325.0L);
  EXPECT_TRUE(System::ParseReal(text, 3, &stop, &value));  // the count bounds the text
  EXPECT_EQ(stop, 3u);
  EXPECT_EQ(value, 3.2L);
  EXPECT_TRUE(System::ParseReal(" 4", 2, &stop, &value));  // a space is a plus sign
  EXPECT_EQ(value, 4.0L);
}

}  // namespace
