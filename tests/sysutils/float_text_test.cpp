/*
 * Tests how 80-bit extended and currency values become decimal digits and formatted text. A
 * reference expansion built on base-10^9 big integers gives the exact decimal value of a finite
 * extended value. RoundExact rounds that expansion half up the way the digit routine is expected
 * to, and flags cases too close to call. Random values assembled bit by bit with MakeExtended are
 * checked against this reference. Further tests cover special values, exact currency digits, each
 * format layout, national separators and currency placements, round trips through the parser, and
 * the exported enumeration type-info records.
 */
#include "sysutils/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/fpu_control.h"
#include "sysutils/float_digits.h"
#include "sysutils/float_parse.h"
#include "sysutils/national_settings.h"

namespace {

using namespace SysUtils;

// Several tests below change the shared national settings; restoring the defaults on both sides
// keeps one test's changes out of the next.
class FloatTextTest : public ::testing::Test {
 protected:
  void SetUp() override { RestoreNationalDefaults(); }
  void TearDown() override { RestoreNationalDefaults(); }
};

// ---------------------------------------------------------------------------
// Exact decimal expansion of an 80-bit value, computed on big integers in
// base 10^9, independent of the library.

struct ExactDecimal {
  // ExactOf and RoundExact strip trailing zeros, so an empty string stands for zero.
  std::string digits;  // significant digits, no leading zero
  int exponent = 0;    // value = 0.digits * 10^exponent
};

// An unsigned integer held as base-10^9 limbs, least significant first, so Text can print each
// limb as nine decimal digits; multiplying by a 32-bit factor is enough to build the expansions.
class BigDecimal {
 public:
  explicit BigDecimal(std::uint64_t v) {
    while (v) {
      limbs_.push_back(static_cast<std::uint32_t>(v % kBase));
      v /= kBase;
    }
  }
  void Multiply(std::uint32_t f) {
    std::uint64_t carry = 0;
    for (auto& l : limbs_) {
      // This cannot overflow: a limb is below 10^9 and f is below 2^32, so the product stays under
      // about 4.3e18, and the added carry is below 2^32, well inside 64 bits.
      std::uint64_t t = std::uint64_t{l} * f + carry;
      l = static_cast<std::uint32_t>(t % kBase);
      carry = t / kBase;
    }
    while (carry) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }
  std::string Text() const {
    // The top limb prints without padding and each lower limb is padded to nine digits, so limbs
    // {5, 12} (least first) give "12" then "000000005".
    std::string s = std::to_string(limbs_.back());
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
      std::string part = std::to_string(limbs_[i]);
      s += std::string(9 - part.size(), '0') + part;
    }
    return s;
  }

 private:
  static constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

// Treats the value as an integer significand times 2^q and expands it exactly. For q >= 0 it
// multiplies by powers of two. For q < 0 it multiplies by 5^-q and moves the decimal point q
// places, since 2^q = 5^-q / 10^-q. The sign is ignored.
ExactDecimal ExactOf(long double x) {
  unsigned char raw[10];
  std::memcpy(raw, &x, sizeof raw);
  std::uint64_t significand;
  std::memcpy(&significand, raw, 8);
  // The low 15 bits of the last two bytes hold the biased exponent; the sign bit is masked off
  // because only the magnitude is expanded.
  const int biased = (raw[8] | (raw[9] << 8)) & 0x7FFF;
  // q is the power of two applied to the integer significand: 1.0 has significand 2^63 and biased
  // exponent 16383, so q = -63.
  int q = biased - 16383 - 63;
  BigDecimal n(significand);
  ExactDecimal r;
  if (q >= 0) {
    // Steps of 2^29 keep each factor inside 32 bits, and the loop leaves q below 29 so the final
    // 1u << q is defined.
    for (; q >= 29; q -= 29) n.Multiply(1u << 29);
    n.Multiply(1u << q);
    r.digits = n.Text();
    r.exponent = static_cast<int>(r.digits.size());
  } else {
    // m * 2^q = m * 5^-q / 10^-q
    int k = -q;
    // 5^13 is the largest power of five below 2^32; the remaining factor is at most 5^12.
    for (; k >= 13; k -= 13) n.Multiply(1220703125u);  // 5^13
    std::uint32_t rest = 1;
    for (; k > 0; --k) rest *= 5;
    n.Multiply(rest);
    r.digits = n.Text();
    // Trace for 1.0: 2^63 * 5^63 = 10^63 has 64 digits, so the exponent is 64 - 63 = 1. Once the
    // zeros are stripped, the digits are "1" with exponent 1, that is 0.1 * 10^1.
    r.exponent = static_cast<int>(r.digits.size()) + q;
  }
  while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
  return r;
}

// The exact value rounded half up to at most `precision` significant digits
// and `decimals` decimals, as FloatDecimalDigits defines it. *nearTie is set
// when the exact value lies so close to the rounding point that an 18-digit
// intermediate may decide either way.
ExactDecimal RoundExact(const ExactDecimal& e, int precision, int decimals, bool* nearTie) {
  *nearTie = false;
  ExactDecimal r = e;
  // Counts the significant digits that lie before the cut at the given decimal place: exponent 3
  // with 2 decimals allows 5. Below zero, every digit lies at least one place past the cut, so the
  // value rounds to zero.
  long long wanted = static_cast<long long>(decimals) + e.exponent;
  if (wanted < 0) return {};
  // Precision limits the kept digits further; with n = 0 the first digit alone decides between
  // zero and a carry to "1".
  int n = static_cast<int>(std::min<long long>(wanted, precision));
  // Already short enough, so the value is exact and nothing is rounded.
  if (n >= static_cast<int>(e.digits.size())) return r;
  // Tail digits after position n, through two places below the 18th digit.
  unsigned __int128 tail = 0, half = 5;
  // Collects digits n through 19, padding with zeros, so tail and half share one scale; for n =
  // 17, tail holds three digits and half is 500.
  const int places = 20 - n;
  for (int i = 0; i < places; ++i) {
    tail = tail * 10 + (n + i < static_cast<int>(e.digits.size()) ? e.digits[static_cast<std::size_t>(n + i)] - '0' : 0);
    if (i > 0) half *= 10;
  }
  // The 18-digit intermediate is within one unit of its last digit, which
  // is 100 units of `tail`.
  unsigned __int128 distance = tail > half ? tail - half : half - tail;
  if (distance <= 100) *nearTie = true;
  // Half up depends only on the first dropped digit: 5 or more means at least half a unit.
  bool up = e.digits[static_cast<std::size_t>(n)] >= '5';
  r.digits.resize(static_cast<std::size_t>(n));
  if (up) {
    // Trailing nines turn to zeros and are dropped. A run of nines through the first digit becomes
    // "1" with the exponent one higher: 0.996 kept to two digits gives "1" with exponent 1.
    int i = n - 1;
    while (i >= 0 && r.digits[static_cast<std::size_t>(i)] == '9') --i;
    if (i < 0) {
      r.digits = "1";
      ++r.exponent;
    } else {
      ++r.digits[static_cast<std::size_t>(i)];
      r.digits.resize(static_cast<std::size_t>(i + 1));
    }
  }
  while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
  // Zero is reported with exponent 0, the same form the digit routine uses for zero.
  if (r.digits.empty()) r.exponent = 0;
  return r;
}

// Builds an extended value from its parts with the integer bit forced on, so finite exponents
// always give normal numbers. raw is 16 bytes, so copying sizeof x stays inside it where long
// double is padded.
long double MakeExtended(std::uint64_t significand, int biased, bool negative) {
  unsigned char raw[16] = {};
  significand |= 1ull << 63;
  std::memcpy(raw, &significand, 8);
  raw[8] = static_cast<unsigned char>(biased);
  raw[9] = static_cast<unsigned char>((biased >> 8) | (negative ? 0x80 : 0));
  long double x;
  std::memcpy(&x, raw, sizeof x);
  return x;
}

TEST_F(FloatTextTest, DigitsMatchTheExactDecimalValueRoundedHalfUp) {
  // The fixed seed makes every run check the same values, so a failure can be reproduced.
  std::mt19937_64 rng(20261216);
  int checked = 0, skipped = 0;
  for (int i = 0; i < 30000; ++i) {
    // Mostly moderate magnitudes, some from the whole range.
    int biased = i % 50 == 0 ? 1 + static_cast<int>(rng() % 0x7FFD)
                              : 16383 - 1500 + static_cast<int>(rng() % 3000);
    const long double x = MakeExtended(rng(), biased, rng() & 1);
    const int precision = 1 + static_cast<int>(rng() % 16);
    // A third of the draws limit decimals to -4 through 20; the rest pass 9999, which leaves
    // precision as the only limit.
    const int decimals = rng() % 3 == 0 ? static_cast<int>(rng() % 25) - 4 : 9999;
    bool nearTie = false;
    const ExactDecimal expected = RoundExact(ExactOf(x), precision, decimals, &nearTie);
    // The routine rounds from an 18-digit intermediate, so values this close to the rounding point
    // may go either way and are not compared.
    if (nearTie) {
      ++skipped;
      continue;
    }
    TFloatDigits r;
    FloatDecimalDigits(&r, &x, fvExtended, precision, decimals);
    ++checked;
    ASSERT_STREQ(r.Digits, expected.digits.c_str()) << "precision " << precision << " decimals " << decimals;
    ASSERT_EQ(r.Exponent, expected.exponent);
    // A result that rounds to zero carries no sign.
    ASSERT_EQ(r.Negative, expected.digits.empty() ? 0 : (std::signbit(x) ? 1 : 0));
  }
  // Skips must stay under one percent of the checked cases, so the tie filter cannot hide a
  // general mismatch.
  EXPECT_LT(skipped, checked / 100);
}

TEST_F(FloatTextTest, EighteenDigitsStartWithANonZeroDigit) {
  // Binary exponents for which the first estimate of the decimal exponent
  // is one too large; the digits must still be normalised.
  for (int k : {-681, -877, -1000, -3000, -16000}) {
    const long double x = std::ldexp(1.0L, k);
    TFloatDigits r;
    // Eighteen digits with no decimal limit expose any leading zero left by a wrong exponent
    // estimate.
    FloatDecimalDigits(&r, &x, fvExtended, 18, 9999);
    ASSERT_NE(r.Digits[0], '0') << k;
    bool nearTie = false;
    FloatDecimalDigits(&r, &x, fvExtended, 15, 9999);
    // At 15 digits the result must also match the exact reference, showing that the exponent
    // correction did not shift the digits.
    const ExactDecimal e = RoundExact(ExactOf(x), 15, 9999, &nearTie);
    EXPECT_STREQ(r.Digits, e.digits.c_str()) << k;
    EXPECT_EQ(r.Exponent, e.exponent) << k;
  }
  // The default text uses 15 significant digits and switches to exponent form for a value this
  // small.
  EXPECT_EQ(FloatText(std::ldexp(1.0L, -681)).View(), "9.96719495109757E-206");
}

TEST_F(FloatTextTest, SpecialValues) {
  struct Case {
    long double value;
    int exponent;
    int negative;
  };
  const long double denormal = std::numeric_limits<long double>::denorm_min();
  // Zero, negative zero, the smallest denormal and a tiny negative all round to zero at two
  // decimals: empty digits, exponent 0, no sign. Infinities report 0x7FFF with their sign; NaNs
  // report -0x8000 without one.
  const Case cases[] = {
      {0.0L, 0, 0},
      {-0.0L, 0, 0},
      {denormal, 0, 0},
      {std::numeric_limits<long double>::infinity(), 0x7FFF, 0},
      {-std::numeric_limits<long double>::infinity(), 0x7FFF, 1},
      {std::numeric_limits<long double>::quiet_NaN(), -0x8000, 0},
      {-std::numeric_limits<long double>::quiet_NaN(), -0x8000, 0},
      {-0.0004L, 0, 0},  // rounds to zero at 2 decimals: no sign
  };
  for (const Case& c : cases) {
    TFloatDigits r;
    // Filling with 0x55 first shows that each field and the digit terminator are written rather
    // than left over from zeroed memory.
    std::memset(&r, 0x55, sizeof r);
    FloatDecimalDigits(&r, &c.value, fvExtended, 15, 2);
    EXPECT_EQ(r.Exponent, c.exponent);
    EXPECT_EQ(r.Negative, c.negative);
    EXPECT_STREQ(r.Digits, "");
  }
  // An unnormal (integer bit clear, exponent not 0) is no number.
  long double unnormal;
  const unsigned char raw[16] = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F};
  std::memcpy(&unnormal, raw, sizeof unnormal);
  // An unnormal prints the same as a NaN.
  EXPECT_EQ(FloatText(unnormal).View(), "NAN");
  EXPECT_EQ(FloatText(std::numeric_limits<long double>::infinity()).View(), "INF");
  // Infinity text carries no sign in either direction.
  EXPECT_EQ(FloatText(-std::numeric_limits<long double>::infinity()).View(), "INF");
  EXPECT_EQ(FloatText(std::numeric_limits<long double>::quiet_NaN()).View(), "NAN");
  EXPECT_EQ(FloatTextFormatted(-0.0004L, ffFixed, 15, 2).View(), "0.00");
  EXPECT_EQ(FloatText(-0.0L).View(), "0");
}

// Currency holds the amount times 10^4 (12345 is 1.2345). Its digits come from the integer
// exactly, rounding half to even at the requested decimals.
TEST_F(FloatTextTest, CurrencyDigitsAreExact) {
  struct Case {
    Currency value;
    int decimals;
    const char* digits;
    int exponent;
    int negative;
  };
  const Case cases[] = {
      {0, 4, "", 0, 0},
      {12345, 4, "12345", 1, 0},                 // 1.2345
      {-12345, 2, "123", 1, 1},                  // 123.45 rounds to 123 (ties to even)
      {12350, 2, "124", 1, 0},                   // 123.5 -> 124
      {12250, 2, "122", 1, 0},                   // 122.5 -> 122
      {10000, 9, "1", 1, 0},                     // decimals above 4 act as 4
      {4, 0, "", 0, 0},                          // 0.0004 rounds to zero
      {0x7FFFFFFFFFFFFFFF, 4, "9223372036854775807", 15, 0},
      {static_cast<Currency>(0x8000000000000000ull), 4, "9223372036854775808", 15, 1},
      {-1000000000000000000, 4, "1", 15, 1},
      {50000, -1, "5", 1, 0},                    // negative decimals count as 0
  };
  for (const Case& c : cases) {
    TFloatDigits r;
    // Precision 0 is passed, yet all 19 digits of the extreme values come back, so precision does
    // not limit currency digits.
    FloatDecimalDigits(&r, &c.value, fvCurrency, 0, c.decimals);
    EXPECT_STREQ(r.Digits, c.digits) << c.value;
    // The exponent is checked only for nonzero results.
    if (c.digits[0] != '\0') {
      EXPECT_EQ(r.Exponent, c.exponent) << c.value;
    }
    EXPECT_EQ(r.Negative, c.negative) << c.value;
  }
}

// digits is the decimal count for fixed, number and currency, and the minimum number of exponent
// digits for the exponent format.
struct FormatCase {
  long double value;
  TFloatFormat format;
  int precision;
  int digits;
  const char* expected;
};

TEST_F(FloatTextTest, ExtendedFormats) {
  const FormatCase cases[] = {
      {0.0001L, ffGeneral, 15, 0, "0.0001"},
      {0.00001L, ffGeneral, 15, 0, "1E-5"},
      {1.5E20L, ffGeneral, 15, 0, "1.5E20"},
      {123456789012345.0L, ffGeneral, 15, 0, "123456789012345"},
      {1234567890123456.0L, ffGeneral, 15, 0, "1.23456789012346E15"},
      {-2.5L, ffGeneral, 15, 0, "-2.5"},
      {0.0L, ffGeneral, 15, 0, "0"},
      {1.0L / 3, ffGeneral, 1, 0, "0.33"},         // precision clamped to 2
      {1.0L / 3, ffGeneral, 30, 0, "0.333333333333333333"},  // and to 18
      {1.0L, ffExponent, 15, 3, "1.00000000000000E+000"},
      {-0.000123L, ffExponent, 4, 2, "-1.230E-04"},
      {12345.0L, ffExponent, 3, 4, "1.23E+4"},     // 4 or more exponent digits: no padding
      {0.0L, ffExponent, 3, 1, "0.00E+0"},
      {1234567.891L, ffNumber, 15, 2, "1,234,567.89"},
      {-999.996L, ffNumber, 15, 2, "-1,000.00"},
      {123.0L, ffNumber, 15, 0, "123"},
      {0.05L, ffFixed, 15, 3, "0.050"},
      {0.000123L, ffFixed, 15, 5, "0.00012"},
      {1.0L / 3, ffFixed, 15, 30, "0.333333333333333000"},  // digits capped at 18, precision 15
      {1e20L, ffFixed, 15, 2, "1E20"},                      // more integer digits than precision
      {2.5L, static_cast<TFloatFormat>(9), 15, 2, "2.5"},   // unknown format: general
      {1234.5L, ffCurrency, 15, 2, "(1,234.50)"},
  };
  for (const FormatCase& c : cases) {
    char buffer[kFloatTextCapacity + 1];
    // FloatToBuffer returns the length and writes no terminator, so the text is taken by count.
    std::int32_t n = FloatToBuffer(buffer, &c.value, fvExtended, c.format, c.precision, c.digits);
    // For currency, the negated value is formatted and its length replaces n, so the table holds
    // the negative layout.
    if (c.format == ffCurrency) {
      const long double negative = -c.value;
      n = FloatToBuffer(buffer, &negative, fvExtended, c.format, c.precision, c.digits);
    }
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), c.expected) << static_cast<double>(c.value);
  }
}

TEST_F(FloatTextTest, NationalSeparatorsAndCurrencyLayouts) {
  // With the separators swapped, grouping, the decimal point and exponent form all follow the
  // settings.
  ThousandsChar = '.';
  DecimalChar = ',';
  EXPECT_EQ(FloatTextFormatted(1234567.891L, ffNumber, 15, 2).View(), "1.234.567,89");
  EXPECT_EQ(FloatText(0.5L).View(), "0,5");
  EXPECT_EQ(FloatTextFormatted(2.5L, ffExponent, 3, 1).View(), "2,50E+0");
  RestoreNationalDefaults();

  CurrencySymbol.Assign("$");
  CurrencyDigits = 2;
  // -12345000 is -1234.5; the default negative layout wraps symbol and amount in parentheses.
  EXPECT_EQ(CurrencyTextFormatted(-12345000, ffCurrency, 2).View(), "($1,234.50)");
  // Every layout row for one positive and one negative amount.
  const char* positive[4] = {"$1.50", "1.50$", "$ 1.50", "1.50 $"};
  // Rows 0 to 3 put the symbol before or after the amount, first without and then with a space.
  for (int row = 0; row < 4; ++row) {
    CurrencyPlacement = static_cast<std::uint8_t>(row);
    EXPECT_EQ(CurrencyTextFormatted(15000, ffCurrency, 2).View(), positive[row]);
  }
  const char* negative[16] = {"($1.50)", "-$1.50", "$-1.50", "$1.50-", "(1.50$)", "-1.50$", "1.50-$", "1.50$-",
                              "-1.50 $", "-$ 1.50", "1.50 $-", "$ 1.50-", "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
  for (int row = 0; row < 16; ++row) {
    NegativeCurrencyPlacement = static_cast<std::uint8_t>(row);
    EXPECT_EQ(CurrencyTextFormatted(-15000, ffCurrency, 2).View(), negative[row]) << row;
  }
  // Out-of-range placements fall to the last row of each table: row 3 for positive amounts, row 15
  // for negative ones.
  CurrencyPlacement = 200;  // out of range: the last row
  NegativeCurrencyPlacement = 200;
  EXPECT_EQ(CurrencyTextFormatted(15000, ffCurrency, 2).View(), "1.50 $");
  EXPECT_EQ(CurrencyTextFormatted(-15000, ffCurrency, 2).View(), "(1.50 $)");
  // CurrencyText adds no symbol or grouping and keeps only significant decimals: -12345678 is
  // -1234.5678.
  EXPECT_EQ(CurrencyText(-12345678).View(), "-1234.5678");
  EXPECT_EQ(CurrencyText(0).View(), "0");
}

// Round trip over binary exponents within 1200 places of 1.0: the 15-digit text must parse to a
// value that prints the same text.
TEST_F(FloatTextTest, TextParsesBackToTheSameText) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const long double x = MakeExtended(rng(), 16383 - 1200 + static_cast<int>(rng() % 2400), rng() & 1);
    const System::ShortString<255> text = FloatText(x);
    long double back = 0;
    ASSERT_TRUE(ParseFloatBuffer(std::string(text.View()).c_str(), &back, fvExtended)) << text.View();
    ASSERT_EQ(FloatText(back).View(), text.View());
    // Eighteen digits come back within a few units of the last one.
    const System::ShortString<255> full = FloatTextFormatted(x, ffExponent, 18, 4);
    ASSERT_TRUE(ParseFloatBuffer(std::string(full.View()).c_str(), &back, fvExtended));
    ASSERT_LE(std::fabs((back - x) / x), 1e-16L) << full.View();
  }
}

}  // namespace

namespace {

// Names of a base enumeration's values as its type-info record lists them.
std::vector<std::string> EnumerationNames(System::PTypeInfo info) {
  std::vector<std::string> names;
  const std::uint8_t* p = info->Data();
  std::int32_t maximum;
  std::memcpy(&maximum, p + 5, 4);
  const void* base;
  std::memcpy(&base, p + 9, 8);
  if (base != info) return {};
  p += 17;
  for (std::int32_t i = 0; i <= maximum; ++i) {
    names.emplace_back(reinterpret_cast<const char*>(p + 1), p[0]);
    p += 1 + p[0];
  }
  return names;
}

// Both enumeration records must report their kind, their type name and their value names in
// declaration order.
TEST(FloatTypeInfo, EnumerationRecordsAreExported) {
  System::PTypeInfo value = SysUtils::FloatValueTypeInfo();
  System::PTypeInfo format = SysUtils::FloatFormatTypeInfo();
  EXPECT_EQ(value->Kind, System::tkEnumeration);
  EXPECT_EQ(System::ShortView(value->Name()), "TFloatValue");
  EXPECT_EQ(EnumerationNames(value), (std::vector<std::string>{"fvExtended", "fvCurrency"}));
  EXPECT_EQ(System::ShortView(format->Name()), "TFloatFormat");
  EXPECT_EQ(EnumerationNames(format),
            (std::vector<std::string>{"ffGeneral", "ffExponent", "ffFixed", "ffNumber", "ffCurrency"}));
}

}  // namespace
