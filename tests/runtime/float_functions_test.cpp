/*
 * Checks the runtime's floating-point functions. Truncation and rounding to 32-bit integers are
 * checked against tables, and so are integer and fraction parts; the transcendental results are
 * checked against the standard library within a few epsilon. Results that leave the range must
 * come back as the integer indefinite value, or as infinity and zero, with no FPU trap. Invalid
 * operations must trap under the default control word. Most tests open a FpuTrapScope and compare
 * GetControlWord before and after, so a function that changes the control word and does not
 * restore it fails.
 */
#include "runtime/float_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "runtime/fpu_control.h"
#include "support/fp_trap.h"

namespace {

using TestSupport::ExpectFpTrap;
using TestSupport::FpTrap;

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
// Written as -2147483647 - 1 so the expression keeps type int32; the literal 2147483648 is too
// wide for int before it is negated.
constexpr std::int32_t kIndefinite = -2147483647 - 1;

TEST(TruncateAndRound, TowardZeroHalvesAwayAndIndefiniteOutOfRange) {
  struct Case {
    long double x;
    std::int32_t truncated, rounded;
  } const cases[] = {
      {2.9L, 2, 3},
      {-2.9L, -2, -3},
      {2.5L, 2, 3},
      {-2.5L, -2, -3},
      {0.49999L, 0, 0},
      {-0.5L, 0, -1},
      {0.0L, 0, 0},
      {2147483647.4L, 2147483647, 2147483647},
      {2147483647.5L, 2147483647, kIndefinite},
      {-2147483648.0L, -2147483647 - 1, kIndefinite},  // in range; -2^31 - 0.5 is not
      {-2147483647.9L, -2147483647, kIndefinite},
      {2147483648.0L, kIndefinite, kIndefinite},
      {1e30L, kIndefinite, kIndefinite},
      {kInf, kIndefinite, kIndefinite},
      {kNaN, kIndefinite, kIndefinite},
  };
  TestSupport::FpuTrapScope defaults;  // out-of-range values must not trap
  const std::uint16_t before = System::GetControlWord();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x);
    std::int32_t t = 0, r = 0;
    // ExpectFpTrap reports which trap, if any, the call raised; every conversion in the table must
    // report None.
    EXPECT_EQ(ExpectFpTrap([&] { t = System::TruncateReal(c.x); }), FpTrap::None);
    EXPECT_EQ(ExpectFpTrap([&] { r = System::RoundReal(c.x); }), FpTrap::None);
    EXPECT_EQ(t, c.truncated);
    EXPECT_EQ(r, c.rounded);
  }
  EXPECT_EQ(System::GetControlWord(), before);
}

TEST(IntegerAndFractionPart, SplitTowardZero) {
  struct Case {
    long double x, integer, fraction;
  } const cases[] = {
      {2.75L, 2.0L, 0.75L},   {-2.75L, -2.0L, -0.75L}, {0.5L, 0.0L, 0.5L},
      {1e30L, 1e30L, 0.0L},   {-0.0L, -0.0L, 0.0L},    {7.0L, 7.0L, 0.0L},
  };
  TestSupport::FpuTrapScope defaults;
  const std::uint16_t before = System::GetControlWord();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x);
    // EXPECT_EQ counts -0.0 as equal to 0.0, so the -0.0 row checks the values but not their
    // signs.
    EXPECT_EQ(System::IntegerPart(c.x), c.integer);
    EXPECT_EQ(System::FractionPart(c.x), c.fraction);
  }
  EXPECT_EQ(System::GetControlWord(), before);
}

TEST(FloatFunctions, ValuesAgainstTheLibrary) {
  using std::numbers::pi_v;
  // epsilon is an absolute tolerance for sine, cosine and arctangent, whose results stay near 1.
  // The exponential gets a relative one, 8 epsilon times exp(x), because exp(100) is about 2.7e43.
  // The log tolerance grows with |log x|.
  const long double ulp = std::numeric_limits<long double>::epsilon();
  EXPECT_EQ(System::SquareRoot(2.0L), std::sqrt(2.0L));
  EXPECT_EQ(System::SquareRoot(0.0L), 0.0L);
  for (long double x : {0.1L, 0.5L, 1.0L, 2.0L, 3.0L, 100.0L, -0.7L}) {
    SCOPED_TRACE(testing::Message() << x);
    EXPECT_NEAR(System::Sine(x), std::sin(x), 2 * ulp);
    EXPECT_NEAR(System::Cosine(x), std::cos(x), 2 * ulp);
    EXPECT_NEAR(System::ArcTangent(x), std::atan(x), 2 * ulp);
    EXPECT_NEAR(System::Exponential(x), std::exp(x), 8 * ulp * std::exp(x));
    if (x > 0) {
      EXPECT_NEAR(System::NaturalLog(x), std::log(x), 2 * ulp * std::max(1.0L, std::fabs(std::log(x))));
    }
  }
  EXPECT_NEAR(System::ArcTangent(kInf), pi_v<long double> / 2, ulp);
  EXPECT_EQ(System::Exponential(0.0L), 1.0L);
  EXPECT_EQ(System::NaturalLog(1.0L), 0.0L);
}

TEST(FloatFunctions, SineAndCosineReduceLargeArguments) {
  // From 2^63 on the unit declines the argument; the reduction modulo its
  // 2*pi must give the value of the reduced argument.
  const long double twoPi = 2 * std::numbers::pi_v<long double>;
  // 1e4000L lies beyond the range of double, so this row needs a long double wider than double.
  for (long double x : {0x1p63L, -0x1p63L, 1e30L, 0x1p200L, 1e4000L}) {
    SCOPED_TRACE(testing::Message() << x);
    // std::remainder rounds the quotient to nearest, so reduced lies within about [-pi, pi]. Sine
    // and Cosine then get an argument they take directly.
    long double reduced = std::remainder(x, twoPi);
    long double s = System::Sine(x), c = System::Cosine(x);
    EXPECT_LE(std::fabs(s), 1.0L);
    EXPECT_LE(std::fabs(c), 1.0L);
    EXPECT_EQ(s, System::Sine(reduced));
    EXPECT_EQ(c, System::Cosine(reduced));
  }
}

TEST(FloatFunctions, ExponentialLimitsAndItsOwnControlWord) {
  TestSupport::FpuTrapScope defaults;
  const std::uint16_t before = System::GetControlWord();
  long double big = 0, small = 1;
  // exp(20000) overflows and exp(-20000) underflows; the results must be infinity and zero, with
  // no trap raised.
  EXPECT_EQ(ExpectFpTrap([&] { big = System::Exponential(20000.0L); }), FpTrap::None);
  EXPECT_EQ(ExpectFpTrap([&] { small = System::Exponential(-20000.0L); }), FpTrap::None);
  EXPECT_EQ(big, kInf);
  EXPECT_EQ(small, 0.0L);
  EXPECT_EQ(System::Exponential(kInf), kInf);
  EXPECT_EQ(System::Exponential(-kInf), 0.0L);
  EXPECT_TRUE(std::isnan(System::Exponential(kNaN)));
  EXPECT_EQ(System::GetControlWord(), before);
  // The low six bits of the status word are the x87 exception flags; the overflow and underflow
  // above must leave none of them set.
  EXPECT_EQ(System::GetStatusWord() & 0x3F, 0);
}

TEST(FloatFunctions, InvalidOperationsTrapUnderTheDefaultControlWord) {
  // No FpuTrapScope here: these checks rely on the control word the process starts with, which
  // must leave invalid and divide-by-zero unmasked.
  EXPECT_EQ(ExpectFpTrap([] { System::SquareRoot(-1.0L); }), FpTrap::Invalid);
  EXPECT_EQ(ExpectFpTrap([] { System::NaturalLog(-1.0L); }), FpTrap::Invalid);
  EXPECT_EQ(ExpectFpTrap([] { System::NaturalLog(0.0L); }), FpTrap::DivideByZero);
  EXPECT_EQ(ExpectFpTrap([] { System::Sine(kInf); }), FpTrap::Invalid);
  EXPECT_EQ(ExpectFpTrap([] { System::FractionPart(kInf); }), FpTrap::Invalid);
  // Masked, the same operations give NaN and -infinity.
  System::ControlWordScope masked(System::ConversionControlWord);
  // The masked scope is opened only after the trapping checks, because inside it none of them
  // would trap.
  EXPECT_TRUE(std::isnan(System::SquareRoot(-1.0L)));
  EXPECT_EQ(System::NaturalLog(0.0L), -kInf);
}

}  // namespace
