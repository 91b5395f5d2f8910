// Romberg integration (ROMBERG).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numeric/numeric.h"
#include "support/fp_trap.h"

namespace {

// Each test runs with the trap scope held and, unless skipped under valgrind, starts with an empty
// record of abscissae.
class RombergTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the x87 extended format and traps";
    calls.clear();
  }
  TestSupport::FpuTrapScope fpu_;

 public:
  // Square and Sine append every x they are called with, so tests can check the number and order
  // of evaluations; SetUp clears the record so the counts start at zero in each test.
  static std::vector<double> calls;
};
std::vector<double> RombergTest::calls;

long double Square(double x) {
  RombergTest::calls.push_back(x);
  return static_cast<long double>(x) * x;
}
long double Sine(double x) {
  RombergTest::calls.push_back(x);
  return std::sin(static_cast<long double>(x));
}
// These integrands record nothing; they serve the accuracy checks only.
long double Exp(double x) { return std::exp(static_cast<long double>(x)); }
long double Lorentz(double x) { return 1 / (1 + static_cast<long double>(x) * x); }
long double Cosine(double x) { return std::cos(static_cast<long double>(x)); }
long double Cube(double x) { return static_cast<long double>(x) * x * x; }
long double NotANumber(double) { return std::numeric_limits<long double>::quiet_NaN(); }

TEST_F(RombergTest, ExactForAQuadraticAfterEightIntervals) {
  std::int32_t error = -1;
  const long double v = ROMBERG(0, 3, 1e-9, &error, Square);
  EXPECT_EQ(v, 9.0L);
  EXPECT_EQ(error, 0);
  // Nine calls for eight intervals means each grid point is evaluated once, not again at every
  // refinement.
  ASSERT_EQ(calls.size(), 9u);  // 8 intervals
  // The ends first (B before A), then the midpoint.
  EXPECT_EQ(calls[0], 3.0);
  EXPECT_EQ(calls[1], 0.0);
  EXPECT_EQ(calls[2], 1.5);
}

TEST_F(RombergTest, WithoutConvergenceReportsAndReturnsTheLastEstimate) {
  std::int32_t error = -1;
  // A tolerance of 0 can never be met, so the refinement runs to its limit: 16385 calls are 2^14
  // intervals plus one.
  const long double v = ROMBERG(0, 1, 0, &error, Sine);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(calls.size(), 16385u);
  EXPECT_NEAR(static_cast<double>(v), 0.45969769413186028, 2e-15);  // 1 - cos 1
}

TEST_F(RombergTest, ClosedForms) {
  struct Case {
    const char* name;
    NumericIntegrand f;
    double a, b;
    long double exact;
  };
  const long double pi = 3.14159265358979323846264338327950288L;
  const Case cases[] = {
      {"exp on [0, 1]", Exp, 0, 1, std::exp(1.0L) - 1},
      {"1/(1+x^2) on [0, 1]", Lorentz, 0, 1, pi / 4},
      {"cos on [0, pi/2]", Cosine, 0, static_cast<double>(pi / 2), std::sin(static_cast<long double>(static_cast<double>(pi / 2)))},
      {"x^3 on [-1, 2]", Cube, -1, 2, 3.75L},
      {"reversed interval", Cube, 2, -1, -3.75L},
  };
  for (const Case& c : cases) {
    std::int32_t error = -1;
    const long double v = ROMBERG(c.a, c.b, 1e-12, &error, c.f);
    EXPECT_EQ(error, 0) << c.name;
    EXPECT_NEAR(static_cast<double>(v - c.exact), 0.0, 1e-11) << c.name;
  }
}

// The NaN estimate meets the tolerance comparison as an invalid operation, which the fixture's
// control word turns into a trap instead of a return.
TEST_F(RombergTest, NaNValuesTrapInTheConvergenceTest) {
  std::int32_t error = -1;
  EXPECT_EQ(TestSupport::ExpectFpTrap([&] { (void)ROMBERG(0, 1, 1e-9, &error, NotANumber); }),
            TestSupport::FpTrap::Invalid);
}

}  // namespace
