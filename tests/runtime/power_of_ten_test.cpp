#include "runtime/power_of_ten.h"

#include <gtest/gtest.h>

#include <limits>

#include "runtime/fpu_control.h"
#include "support/fp_trap.h"

namespace {

using System::ScaleByPowerOfTen;

TEST(ScaleByPowerOfTen, ExactWhileThePowerIsExact) {
  if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the 64-bit significand";
  long double power = 1;
  for (int k = 0; k <= 27; ++k, power *= 10) {  // 10^27 = 5^27 * 2^27 and 5^27 < 2^64
    EXPECT_EQ(ScaleByPowerOfTen(1.0L, k), power) << k;
    EXPECT_EQ(ScaleByPowerOfTen(power, -k), 1.0L) << k;
  }
}

// Only the steps the exponent asks for are computed: scaling a large value
// down or by a little must not pass through 10^4096 (an overflow trap
// under the default control word, a stray overflow flag under a masked one).
TEST(ScaleByPowerOfTen, NoStepBeyondTheOnesAskedFor) {
  TestSupport::FpuTrapScope defaults;
  long double r = 0;
  for (int n : {100, -100, -3000, 3000, 0}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(TestSupport::ExpectFpTrap([&] { r = ScaleByPowerOfTen(1e1000L, n); }), TestSupport::FpTrap::None);
    EXPECT_EQ(TestSupport::ExpectFpTrap([&] { r = ScaleByPowerOfTen(1e-1000L, -n); }), TestSupport::FpTrap::None);
  }
}

TEST(ScaleByPowerOfTen, ExponentsBeyondTheTablesSaturate) {
  System::ControlWordScope masked(System::ConversionControlWord);
  const long double inf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(ScaleByPowerOfTen(1.0L, 20000), inf);
  EXPECT_EQ(ScaleByPowerOfTen(1.0L, -20000), 0.0L);
  EXPECT_EQ(ScaleByPowerOfTen(1.0L, -2147483647 - 1), 0.0L);
  EXPECT_EQ(ScaleByPowerOfTen(-3.0L, 2147483647), -inf);
  // One 10^4096 step, then the tables (compared in long double: beyond double's range).
  long double r = ScaleByPowerOfTen(1e-4900L, 8000) / 1e3100L;
  EXPECT_TRUE(r > 1 - 1e-15L && r < 1 + 1e-15L);
}

}  // namespace
