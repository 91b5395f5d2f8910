// Dense linear systems: DECOMP and SOLVE.
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "numeric/numeric.h"
#include "numeric_test_support.h"
#include "reference_order.h"

namespace NumericTests {
namespace {

class DecompositionTest : public NumericTest {};

TEST_F(DecompositionTest, TwoByTwoWithRowExchange) {
  SKIP_WITHOUT_X87();
  std::array<double, 4> a{1, 2, 3, 4};
  std::array<std::int32_t, 2> pivots{-7, -7};
  std::int32_t info = -7;
  DECOMP(a.data(), pivots.data(), 2, 2, &info);
  EXPECT_EQ(0, info);
  EXPECT_EQ((std::array<std::int32_t, 2>{1, -1}), pivots);
  EXPECT_EQ(3, a[0]);
  EXPECT_EQ(4, a[1]);
  EXPECT_EQ(0x1.5555555555555p-2, a[2]);  // 1/3 as stored
  // 2 - 4*(1/3 as stored): one ulp above the double nearest 2/3.
  EXPECT_EQ(0x1.5555555555556p-1, a[3]);

  std::array<double, 2> b{5, 11};
  SOLVE(a.data(), b.data(), pivots.data(), 2, 2);
  EXPECT_EQ((std::array<double, 2>{1, 2}), b);
}

TEST_F(DecompositionTest, ZeroPivots) {
  SKIP_WITHOUT_X87();
  // A zero first column stops at step 0 with the pivot row left at k.
  std::array<double, 4> a{0, 1, 0, 2};
  std::array<std::int32_t, 2> pivots{-7, -7};
  std::int32_t info = -7;
  DECOMP(a.data(), pivots.data(), 2, 2, &info);
  EXPECT_EQ(1, info);
  EXPECT_EQ(0, pivots[0]);
  EXPECT_EQ((std::array<double, 4>{0, 1, 0, 2}), a);

  // Only the first N-1 pivots are tested: a zero last pivot shows in SOLVE.
  std::array<double, 4> s{1, 1, 1, 1};
  DECOMP(s.data(), pivots.data(), 2, 2, &info);
  EXPECT_EQ(0, info);
  EXPECT_EQ((std::array<std::int32_t, 2>{0, 1}), pivots);
  EXPECT_EQ((std::array<double, 4>{1, 1, 1, 0}), s);
  std::array<double, 2> b{1, 2};
  EXPECT_EQ(FpTrap::DivideByZero, ExpectFpTrap([&] { SOLVE(s.data(), b.data(), pivots.data(), 2, 2); }));
}

TEST_F(DecompositionTest, SmallAndEmptySystems) {
  std::array<double, 1> a{5};
  std::array<std::int32_t, 1> pivots{-7};
  std::int32_t info = -7;
  DECOMP(a.data(), pivots.data(), 1, 1, &info);
  EXPECT_EQ(0, info);
  EXPECT_EQ(1, pivots[0]);
  EXPECT_EQ(5, a[0]);
  std::array<double, 1> b{10};
  SOLVE(a.data(), b.data(), pivots.data(), 1, 1);
  EXPECT_EQ(2, b[0]);

  // Fewer than one row: Info 0, nothing else written.
  for (int n : {0, -1}) {
    info = -7;
    pivots[0] = -7;
    b[0] = kSentinel;
    DECOMP(a.data(), pivots.data(), n, 1, &info);
    SOLVE(a.data(), b.data(), pivots.data(), n, 1);
    EXPECT_EQ(0, info);
    EXPECT_EQ(-7, pivots[0]);
    EXPECT_EQ(5, a[0]);
    EXPECT_EQ(kSentinel, b[0]);
  }
}

TEST_F(DecompositionTest, PivotSearchTakesTheFirstLargestMagnitude) {
  // Column 0 is (1, -3, 3): row 1 is the first of the two largest.
  std::array<double, 9> a{1, 0, 0, -3, 1, 0, 3, 0, 1};
  std::array<std::int32_t, 3> pivots{};
  std::int32_t info = -1;
  DECOMP(a.data(), pivots.data(), 3, 3, &info);
  EXPECT_EQ(0, info);
  EXPECT_EQ(1, pivots[0]);
  EXPECT_EQ(-3, a[0]);
  // Step 1 meets (1/3, 1) below the diagonal and exchanges again.
  EXPECT_EQ(2, pivots[1]);
  EXPECT_EQ(1, pivots[2]);

  // The same for INVMATR, which searches row k over the columns.
  std::array<double, 9> b{1, -3, 3, 0, 1, 0, 0, 0, 1};
  std::array<std::int32_t, 3> work{};
  double det = 0;
  INVMATR(b.data(), 3, 3, work.data(), &det);
  EXPECT_EQ(1, work[0]);
  EXPECT_EQ(1.0, det);
}

TEST_F(DecompositionTest, NaNInTheMatrixRaisesInvalidOperation) {
  SKIP_WITHOUT_X87();
  std::array<double, 4> a{1, 2, std::numeric_limits<double>::quiet_NaN(), 4};
  std::array<std::int32_t, 2> pivots{};
  std::int32_t info = -7;
  EXPECT_EQ(FpTrap::Invalid, ExpectFpTrap([&] { DECOMP(a.data(), pivots.data(), 2, 2, &info); }));
}

TEST_F(DecompositionTest, SolveSkipsExchangesOutsideTheMatrix) {
  // Pivot entries that no successful DECOMP leaves (the tail of a failed
  // one) must not send SOLVE outside B.
  const std::array<double, 9> a{2, 0, 0, 0, 4, 0, 0, 0, 8};
  for (std::array<std::int32_t, 3> pivots : {std::array<std::int32_t, 3>{-5, 1000000, 1},
                                             std::array<std::int32_t, 3>{1, 0, 77}}) {
    std::array<double, 5> b{kSentinel, 2, 4, 8, kSentinel};
    SOLVE(a.data(), b.data() + 1, pivots.data(), 3, 3);
    EXPECT_EQ(kSentinel, b[0]);
    EXPECT_EQ(kSentinel, b[4]);
    if (pivots[0] == 1) {
      EXPECT_EQ((std::array<double, 5>{kSentinel, 2, 0.5, 1, kSentinel}), b);  // one valid exchange
    } else {
      EXPECT_EQ((std::array<double, 5>{kSentinel, 1, 1, 1, kSentinel}), b);
    }
  }
}

// The blocked factorisation against the unblocked elimination, bit for bit,
// on sizes around the panel width (32) and the column block (128), with a
// padded leading dimension; also on matrices with zero multipliers and on
// one whose pivot column vanishes in the middle of a panel, where the
// partly transformed matrix must match too.
TEST_F(DecompositionTest, BlockedFactorisationIsBitIdenticalToTheUnblockedOne) {
  SKIP_WITHOUT_X87();
  std::mt19937_64 rng(33);
  struct Case {
    int n;
    int kind;  // 0 dense random, 1 with zero multipliers, 2 singular at column 40
  } cases[] = {{2, 0}, {3, 0}, {31, 0}, {32, 0}, {33, 0}, {64, 0}, {97, 0}, {170, 0}, {300, 0},
               {70, 1}, {150, 1}, {100, 2}};
  for (const Case& c : cases) {
    const int n = c.n, lda = n + 3;
    std::vector<double> a = RandomMatrix(rng, n, n, lda);
    if (c.kind == 1) {
      // Lower block triangular pattern: many multipliers are exactly 0.
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          if ((i / 8) < (j / 8) - 1 || (i + j) % 5 == 0) a[i * lda + j] = 0;
      for (int i = 0; i < n; ++i) a[i * lda + i] = 4;
    }
    if (c.kind == 2) {
      // Column 40 a combination of columns 3 and 17: the pivot of step 40
      // is 0 up to rounding; make it exactly 0 by using small integers.
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i * lda + j] = static_cast<double>(static_cast<int>(rng() % 7) - 3);
      for (int i = 0; i < n; ++i) a[i * lda + 40] = 0;
    }
    std::vector<double> expected = a;
    std::vector<std::int32_t> pe(n, -9), pa(n, -9);
    std::int32_t infoExpected = -9, infoActual = -9;
    Reference::Decomp(expected.data(), pe.data(), n, lda, &infoExpected);
    DECOMP(a.data(), pa.data(), n, lda, &infoActual);
    SCOPED_TRACE(::testing::Message() << "n = " << n << ", kind " << c.kind);
    EXPECT_EQ(infoExpected, infoActual);
    EXPECT_EQ(c.kind == 2 ? 1 : 0, infoActual);
    EXPECT_EQ(pe, pa);
    ExpectSameBits(expected, a);
  }
}

// DECOMP + SOLVE against LAPACK's dgetrf + dgetrs on random, well
// conditioned systems of several sizes.
TEST_F(DecompositionTest, SolutionsAgreeWithReferenceLapack) {
  std::mt19937_64 rng(5);
  for (int n : {1, 4, 25, 100, 257}) {
    std::vector<double> a = RandomMatrix(rng, n, n, n);
    for (int i = 0; i < n; ++i) a[i * n + i] += 2.0 * std::sqrt(static_cast<double>(n));
    std::vector<double> b = RandomMatrix(rng, 1, n, n);

    // LAPACK works on the column-major copy, i.e. the transpose in memory.
    std::vector<double> colMajor(n * n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) colMajor[j * n + i] = a[i * n + j];
    std::vector<int> ipiv(n);
    std::vector<double> x = b;
    int info = -1, one = 1;
    dgetrf_(&n, &n, colMajor.data(), &n, ipiv.data(), &info);
    ASSERT_EQ(0, info);
    dgetrs_("N", &n, &one, colMajor.data(), &n, ipiv.data(), x.data(), &n, &info, 1);
    ASSERT_EQ(0, info);

    std::vector<std::int32_t> pivots(n);
    std::int32_t ourInfo = -1;
    DECOMP(a.data(), pivots.data(), n, n, &ourInfo);
    ASSERT_EQ(0, ourInfo);
    SOLVE(a.data(), b.data(), pivots.data(), n, n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], b[i], 1e-13) << "n = " << n << ", i = " << i;

    // The determinant's sign and magnitude agree as well (as logarithms:
    // the determinants of the larger systems exceed the double range).
    int ourSign = pivots[n - 1], theirSign = 1;
    double ourLog = 0, theirLog = 0;
    for (int i = 0; i < n; ++i) {
      const double u = a[i * n + i], v = colMajor[i * n + i];
      ourSign *= u < 0 ? -1 : 1;
      theirSign *= (v < 0 ? -1 : 1) * (ipiv[i] != i + 1 ? -1 : 1);
      ourLog += std::log(std::fabs(u));
      theirLog += std::log(std::fabs(v));
    }
    EXPECT_EQ(theirSign, ourSign) << "n = " << n;
    EXPECT_NEAR(theirLog, ourLog, 1e-12 * n) << "n = " << n;
  }
}

}  // namespace
}  // namespace NumericTests
