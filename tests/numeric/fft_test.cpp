// Fast Fourier transform in one (FFTC) and two (FFT2D) dimensions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "numeric/numeric.h"
#include "support/fp_trap.h"

namespace {

// Pi is written with more digits than long double holds, so the reference roots of unity get the
// most accurate extended angle.
constexpr long double kPi = 3.14159265358979323846264338327950288L;

// Under Valgrind every FFT test is skipped. fpu_ is constructed before and destroyed after each
// test body, so its scope covers every FFTC and FFT2D call.
class FftTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the x87 extended format";
  }
  TestSupport::FpuTrapScope fpu_;
};

using Signal = std::vector<NumericComplex>;

// The fixed seed makes the samples reproducible. Both the real and the imaginary parts are uniform
// in [-1, 1).
Signal Random(std::size_t n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  Signal s(n);
  for (NumericComplex& v : s) v = {u(gen), u(gen)};
  return s;
}

// e^(sign 2 pi i k/n), with k reduced modulo n so that the angle is small.
void UnitRoot(long long k, long long n, int sign, long double* re, long double* im) {
  // The products j*k reach (n-1)^2, for example 1046529 for n = 1024. Reducing them modulo n first
  // keeps the angle magnitude below 2 pi, where cos and sin stay accurate.
  const long double angle = sign * 2 * kPi * static_cast<long double>(k % n) / n;
  *re = std::cos(angle);
  *im = std::sin(angle);
}

// The definition, in extended precision: forward (sign -1) scaled by 1/n,
// inverse (sign +1) unscaled.
Signal SlowDft(const Signal& x, int sign) {
  // This is O(n^2), so it is only used for lengths up to 1024.
  const long long n = static_cast<long long>(x.size());
  Signal out(x.size());
  for (long long k = 0; k < n; ++k) {
    long double sr = 0, si = 0;
    for (long long j = 0; j < n; ++j) {
      long double wr, wi;
      UnitRoot(j * k, n, sign, &wr, &wi);
      sr += x[j].re * wr - x[j].im * wi;
      si += x[j].re * wi + x[j].im * wr;
    }
    // Only the forward direction is divided by n, matching FFTC, where flag 1 gives the scaled
    // forward transform. For example, an impulse of length 4 becomes 0.25 in every bin.
    if (sign < 0) {
      sr /= n;
      si /= n;
    }
    out[k] = {static_cast<double>(sr), static_cast<double>(si)};
  }
  return out;
}

// Returns the largest absolute difference over both components. It reads b at every index of a, so
// the caller passes two signals of the same size.
double MaxDifference(const Signal& a, const Signal& b) {
  double worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    worst = std::max({worst, std::fabs(a[i].re - b[i].re), std::fabs(a[i].im - b[i].im)});
  }
  return worst;
}

// An impulse at 0 transforms to 1/4 in every bin, and flag 0 restores it exactly. An impulse at 1
// gives e^(-2 pi i k/4)/4: (0.25, 0), (0, -0.25), (-0.25, 0), (0, 0.25).
TEST_F(FftTest, ImpulsesOfLengthFour) {
  Signal x = {{1, 0}, {0, 0}, {0, 0}, {0, 0}};
  FFTC(x.data(), 2, 1);
  for (const NumericComplex& v : x) {
    EXPECT_EQ(v.re, 0.25);
    EXPECT_EQ(v.im, 0.0);
  }
  FFTC(x.data(), 2, 0);
  const double back[4] = {1, 0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(x[k].re, back[k]) << k;
    EXPECT_EQ(x[k].im, 0.0) << k;
  }

  Signal y = {{0, 0}, {1, 0}, {0, 0}, {0, 0}};
  FFTC(y.data(), 2, 1);
  const double re[4] = {0.25, 0, -0.25, 0}, im[4] = {0, -0.25, 0, 0.25};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(y[k].re, re[k]) << k;
    EXPECT_EQ(y[k].im, im[k]) << k;
  }
}

// M = 0 means a length of 2^0 = 1. Scaling by 1/1 leaves the value unchanged in both directions.
TEST_F(FftTest, SingleValueIsItsOwnTransform) {
  for (int flag : {0, 1}) {
    NumericComplex x{0.75, -3.5};
    FFTC(&x, 0, flag);
    EXPECT_EQ(x.re, 0.75);
    EXPECT_EQ(x.im, -3.5);
  }
}

// Covers lengths 2 to 1024 in both directions. The tolerance grows with the number of stages m and
// with the largest output value.
TEST_F(FftTest, MatchesTheDefinition) {
  for (int m = 1; m <= 10; ++m) {
    for (int flag : {0, 1}) {
      const Signal x = Random(std::size_t{1} << m, 100 + m);
      Signal y = x;
      FFTC(y.data(), m, flag);
      const Signal want = SlowDft(x, flag ? -1 : +1);
      double peak = 0;
      for (const NumericComplex& v : want) peak = std::max({peak, std::fabs(v.re), std::fabs(v.im)});
      // A few roundings of the largest value per stage.
      EXPECT_LE(MaxDifference(y, want), 2e-16 * m * peak) << "M = " << m << ", Flag = " << flag;
    }
  }
}

// Impulses and tones have closed-form transforms at every length, also
// beyond the lengths the slow definition can check.
TEST_F(FftTest, ShiftedImpulseAndToneAtLargerLengths) {
  // The impulse position n/3 + 5 is not a power of two, for example 687 for n = 2048. Each
  // expected value has magnitude 1/n, so the error is multiplied by n before comparing.
  for (int m : {11, 12, 14}) {
    const long long n = 1LL << m;
    const long long shift = n / 3 + 5;
    Signal x(n, NumericComplex{0, 0});
    x[shift] = {1, 0};
    FFTC(x.data(), m, 1);
    double worst = 0;
    for (long long k = 0; k < n; ++k) {
      long double wr, wi;
      UnitRoot(shift * k, n, -1, &wr, &wi);
      worst = std::max({worst, std::fabs(x[k].re - static_cast<double>(wr / n)),
                        std::fabs(x[k].im - static_cast<double>(wi / n))});
    }
    EXPECT_LE(worst * n, 1e-13) << "impulse, M = " << m;

    // cos(2 pi f j/N) has the values 1/2 at f and N - f and 0 elsewhere.
    const long long f = n / 5 + 1;
    // The tone is computed in extended precision and rounded to double. For n = 4096, f = 820 and
    // the peaks fall at bins 820 and 3276.
    Signal tone(n);
    for (long long j = 0; j < n; ++j) {
      long double cr, ci;
      UnitRoot(f * j, n, 1, &cr, &ci);
      tone[j] = {static_cast<double>(cr), 0};
    }
    FFTC(tone.data(), m, 1);
    worst = 0;
    for (long long k = 0; k < n; ++k) {
      const double want = (k == f || k == n - f) ? 0.5 : 0.0;
      worst = std::max({worst, std::fabs(tone[k].re - want), std::fabs(tone[k].im)});
    }
    EXPECT_LE(worst, 1e-14) << "tone, M = " << m;
  }
}

// Energies are summed in long double. The scaled forward transform divides the energy by n, so
// multiplying by x.size() must bring the ratio back to 1. The round-trip tolerance is looser for M
// = 16, which has 65536 points.
TEST_F(FftTest, RoundTripAndParseval) {
  struct Case {
    int m;
    double roundTrip;
  };
  for (const Case c : {Case{10, 1e-15}, Case{16, 2e-14}}) {
    const Signal x = Random(std::size_t{1} << c.m, 7 + c.m);
    Signal y = x;
    FFTC(y.data(), c.m, 1);
    // Parseval: sum |X|^2 = (1/N) sum |x|^2 for the scaled forward transform.
    long double energyIn = 0, energyOut = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      energyIn += static_cast<long double>(x[i].re) * x[i].re + static_cast<long double>(x[i].im) * x[i].im;
      energyOut += static_cast<long double>(y[i].re) * y[i].re + static_cast<long double>(y[i].im) * y[i].im;
    }
    EXPECT_NEAR(static_cast<double>(energyOut * x.size() / energyIn), 1.0, 1e-13) << "M = " << c.m;
    FFTC(y.data(), c.m, 0);
    EXPECT_LE(MaxDifference(x, y), c.roundTrip) << "M = " << c.m;
  }
}

TEST_F(FftTest, ScalingKeepsTinyAndNonFiniteValues) {
  // Lowering the binary exponent would leave 2^-1072 unscaled and turn the
  // infinity into a finite number.
  const double tiny = std::ldexp(1.0, -1072);
  Signal x = {{tiny, 0}, {0, 0}, {0, 0}, {0, 0}};
  FFTC(x.data(), 2, 1);
  // 2^-1072 / 4 = 2^-1074 is the smallest positive subnormal double, so correct scaling gives that
  // value exactly. The infinity must keep a zero imaginary part rather than become NaN.
  for (const NumericComplex& v : x) EXPECT_EQ(v.re, std::ldexp(1.0, -1074));

  const double inf = std::numeric_limits<double>::infinity();
  Signal y = {{inf, 0}, {0, 0}, {0, 0}, {0, 0}};
  FFTC(y.data(), 2, 1);
  for (const NumericComplex& v : y) {
    EXPECT_EQ(v.re, inf);
    EXPECT_EQ(v.im, 0.0);
  }
}

// The inverse (flag 0) is not scaled, so the first butterfly's sum 2 * DBL_MAX stays beyond the
// double range and must raise the overflow trap.
TEST_F(FftTest, SumsBeyondTheDoubleRangeTrap) {
  const double big = std::numeric_limits<double>::max();
  Signal x = {{big, 0}, {big, 0}};
  EXPECT_EQ(TestSupport::ExpectFpTrap([&] { FFTC(x.data(), 1, 0); }), TestSupport::FpTrap::Overflow);
}

// Exponents -1, 31 and 64 must leave the two values untouched in both directions. The same holds
// for FFT2D with a row exponent of 31 or a column exponent of -2.
TEST_F(FftTest, LengthOutsideTheSupportedRangeChangesNothing) {
  Signal x = {{1, 2}, {3, 4}};
  for (int m : {-1, 31, 64}) {
    FFTC(x.data(), m, 1);
    FFTC(x.data(), m, 0);
  }
  EXPECT_EQ(x[0].re, 1.0);
  EXPECT_EQ(x[0].im, 2.0);
  EXPECT_EQ(x[1].re, 3.0);
  EXPECT_EQ(x[1].im, 4.0);
  FFT2D(x.data(), x.data(), 31, 0, 1, 1);
  FFT2D(x.data(), x.data(), 0, -2, 1, 1);
  EXPECT_EQ(x[0].re, 1.0);
  EXPECT_EQ(x[1].im, 4.0);
}

// Two rows (2^1) and four columns (2^2) of ones, with a leading dimension of 4. The scaled forward
// transform gives 1 at index 0 and 0 everywhere else. work holds one entry per row.
TEST_F(FftTest, TwoDimensionalConstantIsAnImpulse) {
  Signal a(8, NumericComplex{1, 0});
  Signal work(2);
  FFT2D(a.data(), work.data(), 1, 2, 4, 1);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(a[k].re, k == 0 ? 1.0 : 0.0) << k;
    EXPECT_EQ(a[k].im, 0.0) << k;
  }
}

// The expected result applies FFTC to each row in place, then to each column after copying it into
// a contiguous buffer. The comparison is exact, so FFT2D must give bit-identical results to this
// order. The padding columns 16-19 must keep their values.
TEST_F(FftTest, TwoDimensionalIsRowsThenColumns) {
  // 8 x 16 values in rows of 20: the padding stays untouched.
  const int mRows = 3, mCols = 4, rows = 8, cols = 16, ld = 20;
  const NumericComplex pad{123, -456};
  for (int flag : {0, 1}) {
    Signal a = Random(rows * ld, 3 + flag);
    for (int i = 0; i < rows; ++i) {
      for (int j = cols; j < ld; ++j) a[i * ld + j] = pad;
    }
    Signal expected = a;
    for (int i = 0; i < rows; ++i) FFTC(&expected[i * ld], mCols, flag);
    for (int j = 0; j < cols; ++j) {
      Signal column(rows);
      for (int i = 0; i < rows; ++i) column[i] = expected[i * ld + j];
      FFTC(column.data(), mRows, flag);
      for (int i = 0; i < rows; ++i) expected[i * ld + j] = column[i];
    }
    // As in the other FFT2D calls, work has one entry per row, the length of a single column.
    Signal work(rows);
    FFT2D(a.data(), work.data(), mRows, mCols, ld, flag);
    for (int k = 0; k < rows * ld; ++k) {
      ASSERT_EQ(a[k].re, expected[k].re) << "Flag " << flag << " at " << k;
      ASSERT_EQ(a[k].im, expected[k].im) << "Flag " << flag << " at " << k;
    }
  }
}

// An impulse at row 3, column 5 of a 4x8 array transforms to e^(-2 pi i (3k/4 + 5l/8))/32. The
// tolerance of 1e-17 is small next to that magnitude of 1/32.
TEST_F(FftTest, TwoDimensionalImpulseIsAPlaneWave) {
  const int mRows = 2, mCols = 3, rows = 4, cols = 8;
  const int r0 = 3, c0 = 5;
  Signal a(rows * cols, NumericComplex{0, 0});
  a[r0 * cols + c0] = {1, 0};
  Signal work(rows);
  FFT2D(a.data(), work.data(), mRows, mCols, cols, 1);
  for (int k = 0; k < rows; ++k) {
    for (int l = 0; l < cols; ++l) {
      const long double angle = -2 * kPi * (static_cast<long double>(r0 * k) / rows +
                                            static_cast<long double>(c0 * l) / cols);
      EXPECT_NEAR(a[k * cols + l].re, static_cast<double>(std::cos(angle) / (rows * cols)), 1e-17);
      EXPECT_NEAR(a[k * cols + l].im, static_cast<double>(std::sin(angle) / (rows * cols)), 1e-17);
    }
  }
}

}  // namespace
