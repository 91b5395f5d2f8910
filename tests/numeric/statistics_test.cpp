// Statistics: MEANSDEV and LINFIT.
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "numeric/numeric.h"
#include "numeric_test_support.h"

namespace NumericTests {
namespace {

// Adds nothing to NumericTest: each test runs under its trap scope.
class StatisticsTest : public NumericTest {};

TEST_F(StatisticsTest, MeanAndSampleDeviation) {
  SKIP_WITHOUT_X87();
  const std::array<double, 8> v{2, 4, 4, 4, 5, 5, 7, 9};
  double mean = kSentinel, dev = kSentinel;
  MEANSDEV(v.data(), &mean, &dev, 8);
  EXPECT_EQ(5.0, mean);
  // The squared deviations from 5 are 9, 1, 1, 1, 0, 0, 4, 16, summing to 32; dividing by n - 1 =
  // 7 gives the sample deviation.
  EXPECT_EQ(std::sqrt(32.0 / 7.0), dev);

  // Nothing for no data.
  mean = dev = kSentinel;
  // A count of 0 writes neither output.
  MEANSDEV(v.data(), &mean, &dev, 0);
  EXPECT_EQ(kSentinel, mean);
  EXPECT_EQ(kSentinel, dev);

  // One value: the mean is stored, then 0/0 raises invalid operation.
  EXPECT_EQ(FpTrap::Invalid, ExpectFpTrap([&] { MEANSDEV(v.data() + 6, &mean, &dev, 1); }));
  // The mean 7 is stored before the trap; dev keeps its sentinel, since n - 1 = 0 makes the
  // variance 0/0.
  EXPECT_EQ(7.0, mean);
  EXPECT_EQ(kSentinel, dev);
}

TEST_F(StatisticsTest, ConstantDataHaveDeviationZero) {
  SKIP_WITHOUT_X87();
  // The one-pass numerator comes out a few units below 0 for these.
  for (const auto& [value, n] : {std::pair{0.3, 5}, {0.7, 7}, {1.1, 6}, {123.456, 5}, {5.0, 3}}) {
    const std::int32_t count = n;  // a plain variable: lambdas capture it
    const std::vector<double> v(count, value);
    double mean = kSentinel, dev = kSentinel;
    // No trap and a deviation of exactly 0 show that a numerator just below 0 is taken as 0 rather
    // than passed to the square root.
    EXPECT_EQ(FpTrap::None, ExpectFpTrap([&] { MEANSDEV(v.data(), &mean, &dev, count); })) << value;
    // The tolerance is relative to the value.
    EXPECT_NEAR(value, mean, 1e-15 * value);
    EXPECT_EQ(0.0, dev) << value;
  }
}

TEST_F(StatisticsTest, LineThroughThreePoints) {
  SKIP_WITHOUT_X87();
  const std::array<double, 3> x{0, 1, 2}, y{1, 3, 5};
  double slope, intercept, r, slopeError, interceptError;
  // The points lie exactly on y = 2x + 1, so every residual is 0, r is 1 and both error estimates
  // are 0.
  LINFIT(x.data(), y.data(), &slope, &intercept, &r, &slopeError, &interceptError, 3);
  EXPECT_EQ(2.0, slope);
  EXPECT_EQ(1.0, intercept);
  EXPECT_EQ(1.0, r);
  EXPECT_EQ(0.0, slopeError);
  EXPECT_EQ(0.0, interceptError);
}

TEST_F(StatisticsTest, CollinearPointsWithRoundingNoise) {
  SKIP_WITHOUT_X87();
  // The residual sum comes out just below 0; it is taken as 0.
  const std::array<double, 3> x{0, 1, 2}, y{0.1, 0.5, 0.9};
  double slope, intercept, r = kSentinel, slopeError = kSentinel, interceptError = kSentinel;
  // A negative residual sum under the square root would raise invalid operation; no trap and zero
  // errors show it is taken as 0.
  EXPECT_EQ(FpTrap::None, ExpectFpTrap([&] {
              LINFIT(x.data(), y.data(), &slope, &intercept, &r, &slopeError, &interceptError, 3);
            }));
  EXPECT_NEAR(0.4, slope, 1e-15);
  EXPECT_NEAR(0.1, intercept, 1e-15);
  EXPECT_NEAR(1.0, r, 1e-15);
  EXPECT_EQ(0.0, slopeError);
  EXPECT_EQ(0.0, interceptError);
}

TEST_F(StatisticsTest, NoisyLineAgreesWithTwoPassFormulas) {
  // The fixed seed makes the noisy data the same on every run.
  std::mt19937_64 rng(11);
  std::normal_distribution<double> noise(0, 0.3);
  const int n = 50;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = 0.5 * i;
    y[i] = 2.5 - 1.25 * x[i] + noise(rng);
  }
  double mx = 0, my = 0;
  for (int i = 0; i < n; ++i) mx += x[i] / n, my += y[i] / n;
  double sxx = 0, sxy = 0, syy = 0, sx2 = 0;
  for (int i = 0; i < n; ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    sxy += (x[i] - mx) * (y[i] - my);
    syy += (y[i] - my) * (y[i] - my);
    sx2 += x[i] * x[i];
  }
  // Reference values from the two-pass formulas: b = Sxy / Sxx and a = mean(y) - b * mean(x).
  const double b = sxy / sxx, a = my - b * mx;
  double rss = 0;
  for (int i = 0; i < n; ++i) rss += (y[i] - a - b * x[i]) * (y[i] - a - b * x[i]);
  // Standard error of the slope, sqrt(RSS / (n - 2)) / sqrt(Sxx); the intercept's error below is
  // this times sqrt(sum of x^2 / n).
  const double se = std::sqrt(rss / (n - 2)) / std::sqrt(sxx);

  double slope, intercept, r, slopeError, interceptError;
  LINFIT(x.data(), y.data(), &slope, &intercept, &r, &slopeError, &interceptError, n);
  EXPECT_NEAR(b, slope, 1e-12);
  EXPECT_NEAR(a, intercept, 1e-12);
  EXPECT_NEAR(sxy / std::sqrt(sxx * syy), r, 1e-12);
  EXPECT_NEAR(se, slopeError, 1e-10);
  EXPECT_NEAR(se * std::sqrt(sx2 / n), interceptError, 1e-10);
}

TEST_F(StatisticsTest, LineFitFaultsAfterTheOutputsBeforeThem) {
  SKIP_WITHOUT_X87();
  // Two points: slope and intercept are stored, then the error estimate
  // divides 0 by 0; the later outputs keep their values.
  const std::array<double, 2> x{0, 1}, y{1, 3};
  double slope = kSentinel, intercept = kSentinel, r = kSentinel, slopeError = kSentinel,
         interceptError = kSentinel;
  // With two points n - 2 is 0 and the residual sum is 0, so the error estimate is 0/0.
  EXPECT_EQ(FpTrap::Invalid, ExpectFpTrap([&] {
              LINFIT(x.data(), y.data(), &slope, &intercept, &r, &slopeError, &interceptError, 2);
            }));
  EXPECT_EQ(2.0, slope);
  EXPECT_EQ(1.0, intercept);
  // r keeps its sentinel as well, so it is not stored until after the error estimate.
  EXPECT_EQ(kSentinel, r);
  EXPECT_EQ(kSentinel, slopeError);
  EXPECT_EQ(kSentinel, interceptError);

  // Equal abscissae: the slope divides by zero and nothing is stored.
  const std::array<double, 3> same{2, 2, 2}, ys{1, 2, 4};
  slope = kSentinel;
  // With all abscissae equal Sxx is 0; any kind of trap is accepted.
  EXPECT_NE(FpTrap::None, ExpectFpTrap([&] {
              LINFIT(same.data(), ys.data(), &slope, &intercept, &r, &slopeError, &interceptError, 3);
            }));
  EXPECT_EQ(kSentinel, slope);

  // No points: nothing stored, no fault.
  EXPECT_EQ(FpTrap::None, ExpectFpTrap([&] {
              // Zero points trap nothing, and slope keeps the sentinel set before the previous
              // call.
              LINFIT(x.data(), y.data(), &slope, &intercept, &r, &slopeError, &interceptError, 0);
            }));
  EXPECT_EQ(kSentinel, slope);
}

}  // namespace
}  // namespace NumericTests
