// Steps of ordinary differential equations: one Runge-Kutta step (RK4STEP)
// and Hamming's predictor-corrector method (HAMMDE).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric/numeric.h"
#include "support/fp_trap.h"

namespace {

class OdeStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the x87 extended format";
    xs.clear();
  }
  TestSupport::FpuTrapScope fpu_;

 public:
  static std::vector<double> xs;  // x of every evaluation
};
std::vector<double> OdeStepsTest::xs;

long double Growth(double x, double y) {  // y' = y
  OdeStepsTest::xs.push_back(x);
  return y;
}
long double Ramp(double x, double) { return x; }                                  // y = x^2/2
long double Parabola(double x, double) { return 3 * static_cast<long double>(x) * x; }  // y = x^3
// Steep only at the end of the step, where no slope argument is formed.
long double Steep(double x, double) { return x >= 1 ? 1e310L : 0; }
long double Gauss(double x, double y) { return -2 * static_cast<long double>(x) * y; }  // y = e^(-x^2)

TEST_F(OdeStepsTest, RungeKuttaStepOfExponentialGrowth) {
  // 1 + h + h^2/2 + h^3/6 + h^4/24 = 1.10517083333... at h = 0.1 (the
  // double). The slopes see their arguments rounded to double, which costs
  // a few 1e-18 at this step; the result itself is not rounded to double.
  const long double h = 0.1;
  const long double taylor = 1 + h + h * h / 2 + h * h * h / 6 + h * h * h * h / 24;
  const long double y = RK4STEP(1, 0, 0.1, Growth);
  EXPECT_NEAR(static_cast<double>((y - taylor) * 1e18L), 0.0, 5.0);
  EXPECT_EQ(static_cast<double>(y), 1.1051708333333334);
  ASSERT_EQ(xs.size(), 4u);
  EXPECT_EQ(xs[0], 0.0);
  EXPECT_EQ(xs[1], 0.05);
  EXPECT_EQ(xs[2], 0.05);
  EXPECT_EQ(xs[3], 0.1);
}

TEST_F(OdeStepsTest, RungeKuttaIsExactForCubicQuadratures) {
  // A slope that depends on x alone makes the step Simpson's rule.
  EXPECT_EQ(RK4STEP(0, 1, 0.5, Ramp), 0.625L);           // (1.5^2 - 1)/2
  EXPECT_EQ(RK4STEP(1, 1, 1, Parabola), 8.0L);           // 1 + (2^3 - 1^3)
  EXPECT_EQ(RK4STEP(-2, 0.5, -1.5, Parabola), -3.125L);  // -2 + ((-1)^3 - 0.5^3)
}

TEST_F(OdeStepsTest, HammingFollowsExactSolutions) {
  struct Case {
    const char* name;
    NumericDerivative f;
    double y0, x0, h;
    std::int32_t n;
    long double (*exact)(long double x);
    double tolerance;
  };
  const Case cases[] = {
      {"y' = y", Growth, 1, 0, 0.01, 200, [](long double x) { return std::exp(x); }, 1e-9},
      {"y' = -2xy", Gauss, 1, -1, 0.02, 100,
       [](long double x) { return std::exp(-x * x) * std::exp(1.0L); }, 3e-7},
      {"y' = 3x^2", Parabola, 0, 0, 0.25, 16, [](long double x) { return x * x * x; }, 1e-13},
  };
  for (const Case& c : cases) {
    std::vector<double> y(c.n + 2, -99.0);
    HAMMDE(c.n, y.data(), c.y0, c.x0, c.h, c.f);
    double worst = 0;
    for (std::int32_t i = 0; i <= c.n; ++i) {
      const long double want = c.exact(c.x0 + i * static_cast<long double>(c.h));
      worst = std::max(worst, static_cast<double>(std::fabs(y[i] - want) / std::max(1.0L, std::fabs(want))));
    }
    EXPECT_LE(worst, c.tolerance) << c.name;
    EXPECT_EQ(y[c.n + 1], -99.0) << c.name;
  }
}

TEST_F(OdeStepsTest, HammingErrorShrinksWithTheFourthPowerOfTheStep) {
  auto errorAtOne = [](double h, std::int32_t n) {
    std::vector<double> y(n + 1);
    HAMMDE(n, y.data(), 1, 0, h, Growth);
    return std::fabs(y[n] - std::exp(1.0L));
  };
  const long double ratio = errorAtOne(0.02, 50) / errorAtOne(0.01, 100);
  EXPECT_GT(ratio, 12.0L);
  EXPECT_LT(ratio, 20.0L);
}

TEST_F(OdeStepsTest, HammingWritesOnlyTheRequestedPoints) {
  for (std::int32_t n : {-1, 0, 1, 2, 3}) {
    std::vector<double> y(6, -99.0);
    HAMMDE(n, y.data(), 1, 0, 0.1, Growth);
    for (std::int32_t i = 0; i < 6; ++i) {
      if (i <= n) {
        EXPECT_NE(y[i], -99.0) << "N = " << n << ", Y[" << i << "]";
      } else {
        EXPECT_EQ(y[i], -99.0) << "N = " << n << ", Y[" << i << "]";
      }
    }
  }
  EXPECT_EQ(OdeStepsTest::xs.size(), 0u + 0 + 5 + 10 + 15);  // 4 + 1 evaluations per start-up point
}

TEST_F(OdeStepsTest, ValuesBeyondTheDoubleRangeTrap) {
  // The Runge-Kutta value itself is extended; storing it into Y overflows.
  EXPECT_EQ(RK4STEP(0, 0, 1, Steep), 1e310L / 6);
  std::vector<double> y(2, -99.0);
  EXPECT_EQ(TestSupport::ExpectFpTrap([&] { HAMMDE(1, y.data(), 0, 0, 1, Steep); }),
            TestSupport::FpTrap::Overflow);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], -99.0);  // the overflowing store writes nothing
}

TEST_F(OdeStepsTest, HammingComputesEveryGridPointAfresh) {
  // Summing 0.1 thirty times drifts away from 30 * 0.1; the grid point is
  // X0 + i*H rounded once.
  std::vector<double> y(31);
  HAMMDE(30, y.data(), 1, 0, 0.1, Growth);
  const double x30 = static_cast<double>(30 * static_cast<long double>(0.1));
  double summed = 0;
  for (int i = 0; i < 30; ++i) summed += 0.1;
  ASSERT_NE(summed, x30);
  // The last two evaluations are at x_30: the predicted and the corrected
  // value.
  ASSERT_GE(xs.size(), 2u);
  EXPECT_EQ(xs[xs.size() - 1], x30);
  EXPECT_EQ(xs[xs.size() - 2], x30);
}

}  // namespace
