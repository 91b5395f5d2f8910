// Vector routines: fills and copies, sums, element-wise arithmetic, index
// searches and NORMALIZE.
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "numeric/numeric.h"
#include "numeric_test_support.h"

namespace NumericTests {
namespace {

class VectorTest : public NumericTest {};

TEST_F(VectorTest, FillsAndCopiesMoveBitsWithoutTheFpu) {
  SKIP_WITHOUT_X87();
  const double snan = SignallingNaN();
  std::array<double, 4> v{1, 2, 3, kSentinel};
  EXPECT_EQ(FpTrap::None, ExpectFpTrap([&] { KFILLV(v.data(), snan, 3); }));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Bits(snan), Bits(v[i]));
  EXPECT_EQ(kSentinel, v[3]);

  KFILLV(v.data(), -0.0, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Bits(-0.0), Bits(v[i]));

  std::array<double, 3> src{snan, -0.0, 7};
  std::array<double, 4> dst{0, 0, 0, kSentinel};
  EXPECT_EQ(FpTrap::None, ExpectFpTrap([&] { COPYV(dst.data(), src.data(), 3); }));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Bits(src[i]), Bits(dst[i]));
  EXPECT_EQ(kSentinel, dst[3]);

  // ZEROV is a byte fill: -0 and NaN become +0 (all bits clear).
  std::array<double, 4> z{-0.0, std::numeric_limits<double>::quiet_NaN(), 5, kSentinel};
  EXPECT_EQ(FpTrap::None, ExpectFpTrap([&] { ZEROV(z.data(), 3); }));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0u, Bits(z[i]));
  EXPECT_EQ(kSentinel, z[3]);
}

TEST_F(VectorTest, CopyRunsInAscendingOrderOverOverlaps) {
  // Dest one element above Source: each copied element feeds the next.
  std::array<double, 5> v{1, 2, 3, 4, 5};
  COPYV(v.data() + 1, v.data(), 4);
  EXPECT_EQ((std::array<double, 5>{1, 1, 1, 1, 1}), v);
  // Dest below Source is an ordinary shift.
  std::array<double, 5> w{1, 2, 3, 4, 5};
  COPYV(w.data(), w.data() + 1, 4);
  EXPECT_EQ((std::array<double, 5>{2, 3, 4, 5, 5}), w);
}

TEST_F(VectorTest, EmptyAndNegativeCountsWriteNothing) {
  std::array<double, 3> v{kSentinel, kSentinel, kSentinel};
  const std::array<double, 3> a{1, 2, 3};
  for (int n : {0, -1, -1000000}) {
    KFILLV(v.data(), 1, n);
    LFILLV(v.data(), 1, 1, n);
    ZEROV(v.data(), n);
    COPYV(v.data(), a.data(), n);
    VADDV(v.data(), a.data(), a.data(), n);
    VSUBV(v.data(), a.data(), a.data(), n);
    VXV(v.data(), a.data(), a.data(), n);
    KXV(v.data(), 2, a.data(), n);
    NORMALIZE(v.data(), n);
    for (double x : v) EXPECT_EQ(kSentinel, x) << "count " << n;
    EXPECT_EQ(0.0L, SUMV(a.data(), n));
    EXPECT_EQ(0.0L, DOTPROD(a.data(), 1, a.data(), 1, n));
    EXPECT_EQ(0.0L, MAGV(a.data(), n));
    EXPECT_EQ(-1, MINVAL(a.data(), n));
    EXPECT_EQ(-1, MAXVAL(a.data(), n));
    EXPECT_EQ(-1, MINAVAL(a.data(), n));
    EXPECT_EQ(-1, MAXAVAL(a.data(), n));
  }
}

TEST_F(VectorTest, LinearFillAccumulatesInExtendedPrecision) {
  SKIP_WITHOUT_X87();
  std::array<double, 5> v{};
  LFILLV(v.data(), 1, 0.5, 4);
  EXPECT_EQ((std::array<double, 5>{1, 1.5, 2, 2.5, 0}), v);

  // A step of half an ulp of 1: a double running sum would stay at 1 for
  // ever; the extended one reaches 1 + k/2 ulp, rounded when stored (ties
  // to even).
  LFILLV(v.data(), 1, 0x1p-53, 5);
  EXPECT_EQ(1.0, v[0]);
  EXPECT_EQ(1.0, v[1]);
  EXPECT_EQ(1 + 0x1p-52, v[2]);
  EXPECT_EQ(1 + 0x1p-51, v[3]);
  EXPECT_EQ(1 + 0x1p-51, v[4]);
}

TEST_F(VectorTest, SumsAreReturnedInExtendedPrecision) {
  SKIP_WITHOUT_X87();
  const std::array<double, 3> v{1, 0x1p-60, -1};
  EXPECT_EQ(0x1p-60L, SUMV(v.data(), 3));
  const std::array<double, 3> ones{1, 1, 1};
  EXPECT_EQ(0x1p-60L, DOTPROD(v.data(), 1, ones.data(), 1, 3));

  const std::array<double, 2> v34{3, 4};
  EXPECT_EQ(5.0L, MAGV(v34.data(), 2));
  // sqrt(2) to 64 bits, not to 53.
  const std::array<double, 2> v11{1, 1};
  EXPECT_EQ(std::sqrt(2.0L), MAGV(v11.data(), 2));
}

TEST_F(VectorTest, DotProductWalksStrides) {
  // 3 x 3 matrix, row-major: column 1 is (2, 5, 8), row 2 is (7, 8, 9).
  const std::array<double, 9> m{1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(2.0L * 7 + 5 * 8 + 8 * 9, DOTPROD(m.data() + 1, 3, m.data() + 6, 1, 3));
  // A zero increment repeats one element; a negative one walks backwards.
  EXPECT_EQ(3.0L * (1 + 2 + 3), DOTPROD(m.data() + 2, 0, m.data(), 1, 3));
  EXPECT_EQ(3.0L * 1 + 2 * 2 + 1 * 3, DOTPROD(m.data() + 2, -1, m.data(), 1, 3));
}

TEST_F(VectorTest, ElementWiseResultsAreRoundedOnceFromExtended) {
  SKIP_WITHOUT_X87();
  // Each case is rounded differently straight to double than via extended.
  // 1 + (2^-53 + 2^-105): straight to double this is 1 + 2^-52; the extended
  // sum is 1 + 2^-53, a tie that rounds to 1.
  const double b = 0x1p-53 + 0x1p-105;
  struct Case {
    const char* name;
    void (*run)(double* c, const double* a, const double* b);
    double a0, b0, expected;
  } cases[] = {
      {"VADDV", [](double* c, const double* a, const double* x) { VADDV(c, a, x, 1); }, 1, b, 1},
      {"VSUBV", [](double* c, const double* a, const double* x) { VSUBV(c, a, x, 1); }, 1, -b, 1},
      // (1 + 2^-29 + 2^-41)(1 + 2^-24) = 1 + 2^-24 + 2^-29 + 2^-41 + 2^-53 + 2^-65:
      // the extended product drops 2^-65, leaving a tie that rounds down.
      {"VXV", [](double* c, const double* a, const double* x) { VXV(c, a, x, 1); }, 1 + 0x1p-29 + 0x1p-41,
       1 + 0x1p-24, 1 + 0x1p-24 + 0x1p-29 + 0x1p-41},
      {"KXV", [](double* c, const double* a, const double* x) { KXV(c, *x, a, 1); }, 1 + 0x1p-29 + 0x1p-41,
       1 + 0x1p-24, 1 + 0x1p-24 + 0x1p-29 + 0x1p-41},
  };
  for (const Case& t : cases) {
    double a[1] = {t.a0}, x[1] = {t.b0}, c[1] = {0};
    t.run(c, a, x);
    EXPECT_EQ(Bits(t.expected), Bits(c[0])) << t.name;
  }
}

TEST_F(VectorTest, ElementWiseOutputMayBeAnInput) {
  std::array<double, 3> a{1, 2, 3};
  const std::array<double, 3> b{10, 20, 30};
  VADDV(a.data(), a.data(), b.data(), 3);
  EXPECT_EQ((std::array<double, 3>{11, 22, 33}), a);
  VSUBV(a.data(), b.data(), a.data(), 3);
  EXPECT_EQ((std::array<double, 3>{-1, -2, -3}), a);
  VXV(a.data(), a.data(), a.data(), 3);
  EXPECT_EQ((std::array<double, 3>{1, 4, 9}), a);
  KXV(a.data(), -2, a.data(), 3);
  EXPECT_EQ((std::array<double, 3>{-2, -8, -18}), a);

  // CROSSPROD reads both inputs completely before it writes.
  for (int alias = 0; alias < 3; ++alias) {
    std::array<double, 3> x{1, 0, 0}, y{0, 1, 0}, out{};
    double* c = alias == 0 ? out.data() : alias == 1 ? x.data() : y.data();
    CROSSPROD(c, x.data(), y.data());
    EXPECT_EQ(0, c[0]) << alias;
    EXPECT_EQ(0, c[1]) << alias;
    EXPECT_EQ(1, c[2]) << alias;
  }
  std::array<double, 3> p{2, 3, 4}, q{5, 6, 7};
  CROSSPROD(p.data(), p.data(), q.data());
  EXPECT_EQ((std::array<double, 3>{3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5}), p);
}

TEST_F(VectorTest, SearchesKeepTheFirstOfEqualCandidates) {
  struct Case {
    std::vector<double> v;
    int min, max, amin, amax;
  } cases[] = {
      {{3, 1, 1}, 1, 0, 1, 0},
      {{-5, 5}, 0, 1, 0, 0},
      {{7}, 0, 0, 0, 0},
      {{1, 5, 5}, 0, 1, 0, 1},
      {{2, 1, 1}, 1, 0, 1, 0},
      {{0.0, -0.0, -3, 3, 2}, 2, 3, 0, 2},
      {{-1, 4, -6, 6, 0.5, -0.5}, 2, 3, 4, 2},
  };
  for (const Case& t : cases) {
    const int n = static_cast<int>(t.v.size());
    EXPECT_EQ(t.min, MINVAL(t.v.data(), n)) << ::testing::PrintToString(t.v);
    EXPECT_EQ(t.max, MAXVAL(t.v.data(), n)) << ::testing::PrintToString(t.v);
    EXPECT_EQ(t.amin, MINAVAL(t.v.data(), n)) << ::testing::PrintToString(t.v);
    EXPECT_EQ(t.amax, MAXAVAL(t.v.data(), n)) << ::testing::PrintToString(t.v);
  }
}

TEST_F(VectorTest, SearchesCompareOrdered) {
  SKIP_WITHOUT_X87();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::array<double, 2> tail{1, nan}, head{nan, 1};
  for (auto search : {MINVAL, MAXVAL, MINAVAL, MAXAVAL}) {
    EXPECT_EQ(FpTrap::Invalid, ExpectFpTrap([&] { search(tail.data(), 2); }));
    EXPECT_EQ(FpTrap::Invalid, ExpectFpTrap([&] { search(head.data(), 2); }));
  }
  // A single element is the answer without any comparison.
  std::int32_t index = -1;
  EXPECT_EQ(FpTrap::None, ExpectFpTrap([&] { index = MAXAVAL(head.data(), 1); }));
  EXPECT_EQ(0, index);
}

TEST_F(VectorTest, NormalizeScalesToUnitSum) {
  SKIP_WITHOUT_X87();
  std::array<double, 2> v{1, 3};
  NORMALIZE(v.data(), 2);
  EXPECT_EQ((std::array<double, 2>{0.25, 0.75}), v);

  // Each element is multiplied by the extended reciprocal of the sum.
  std::array<double, 3> w{1, 1, 1};
  NORMALIZE(w.data(), 3);
  for (double x : w) EXPECT_EQ(static_cast<double>(1.0L * (1.0L / 3.0L)), x);

  std::array<double, 2> zeroSum{1, -1};
  EXPECT_EQ(FpTrap::DivideByZero, ExpectFpTrap([&] { NORMALIZE(zeroSum.data(), 2); }));
  EXPECT_EQ((std::array<double, 2>{1, -1}), zeroSum);
}

TEST_F(VectorTest, OverflowTrapsInsideTheRoutineAndLeavesTheElement) {
  SKIP_WITHOUT_X87();
  // The product fits the extended range but not double: the store faults,
  // writes nothing, and the trap is delivered before the routine returns.
  std::array<double, 2> a{1e300, 2}, c{kSentinel, kSentinel};
  EXPECT_EQ(FpTrap::Overflow, ExpectFpTrap([&] { VXV(c.data(), a.data(), a.data(), 1); }));
  EXPECT_EQ(kSentinel, c[0]);
  EXPECT_EQ(FpTrap::Overflow, ExpectFpTrap([&] { KXV(c.data(), 1e10, a.data(), 2); }));
  EXPECT_EQ(kSentinel, c[0]);
  EXPECT_EQ(kSentinel, c[1]);
  // The last element overflowing is caught as well.
  std::array<double, 2> b{2, 1e300};
  EXPECT_EQ(FpTrap::Overflow, ExpectFpTrap([&] { KXV(c.data(), 1e10, b.data(), 2); }));
  EXPECT_EQ(2e10, c[0]);
  EXPECT_EQ(kSentinel, c[1]);
}

}  // namespace
}  // namespace NumericTests
