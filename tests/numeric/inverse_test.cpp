// Matrix inversion with the determinant: INVMATR.
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "numeric/numeric.h"
#include "numeric_test_support.h"
#include "reference_order.h"

namespace NumericTests {
namespace {

class InverseTest : public NumericTest {};

TEST_F(InverseTest, TwoByTwo) {
  SKIP_WITHOUT_X87();
  std::array<double, 4> a{4, 7, 2, 6};
  std::array<std::int32_t, 2> work{-7, -7};
  double det = kSentinel;
  INVMATR(a.data(), 2, 2, work.data(), &det);
  EXPECT_EQ((std::array<std::int32_t, 2>{1, 1}), work);
  // 10, 0.6, -0.7, -0.2, 0.4 up to the roundings of the elimination; these
  // are the values of the faithful extended computation.
  EXPECT_EQ(0x1.3ffffffffffffp+3, det);
  EXPECT_EQ(0x1.3333333333334p-1, a[0]);
  EXPECT_EQ(-0x1.6666666666667p-1, a[1]);
  EXPECT_EQ(-0x1.999999999999bp-3, a[2]);
  EXPECT_EQ(0x1.999999999999ap-2, a[3]);
  EXPECT_LE(UlpDistance(10, det), 4u);
  EXPECT_LE(UlpDistance(0.6, a[0]), 4u);
}

TEST_F(InverseTest, SingularAndEmptyMatrices) {
  std::array<double, 4> zeroRow{1, 2, 0, 0};
  std::array<std::int32_t, 2> work{};
  double det = kSentinel;
  INVMATR(zeroRow.data(), 2, 2, work.data(), &det);
  EXPECT_EQ(0u, Bits(det));  // +0.0

  // The determinant of the empty matrix is 1; a negative order writes nothing.
  det = kSentinel;
  INVMATR(zeroRow.data(), 0, 2, work.data(), &det);
  EXPECT_EQ(1.0, det);
  det = kSentinel;
  INVMATR(zeroRow.data(), -1, 2, work.data(), &det);
  EXPECT_EQ(kSentinel, det);
}

TEST_F(InverseTest, PermutationMatrixAndSign) {
  // An odd permutation: the inverse is the transpose, the determinant -1.
  std::array<double, 9> a{0, 1, 0, 0, 0, 1, 1, 0, 0};
  std::array<std::int32_t, 3> work{};
  double det = 0;
  INVMATR(a.data(), 3, 3, work.data(), &det);
  EXPECT_EQ(1.0, det);  // a 3-cycle is even
  EXPECT_EQ((std::array<double, 9>{0, 0, 1, 1, 0, 0, 0, 1, 0}), a);
  std::array<double, 4> swap{0, 1, 1, 0};
  std::array<std::int32_t, 2> w2{};
  INVMATR(swap.data(), 2, 2, w2.data(), &det);
  EXPECT_EQ(-1.0, det);
  EXPECT_EQ((std::array<double, 4>{0, 1, 1, 0}), swap);
}

// The blocked elimination against the unblocked one, bit for bit, on sizes
// around the panel width (16), with zero factors, and with a matrix that
// turns out singular in the middle of a panel (the partly transformed
// matrix must match too).
TEST_F(InverseTest, BlockedEliminationIsBitIdenticalToTheUnblockedOne) {
  SKIP_WITHOUT_X87();
  std::mt19937_64 rng(21);
  struct Case {
    int n;
    int kind;  // 0 random, 1 sparse with zero factors, 2 singular at step 20
  } cases[] = {{1, 0}, {2, 0}, {15, 0}, {16, 0}, {17, 0}, {33, 0}, {120, 0}, {50, 1}, {40, 2}};
  for (const Case& c : cases) {
    const int n = c.n, lda = n + 2;
    std::vector<double> a = RandomMatrix(rng, n, n, lda);
    if (c.kind == 1) {
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          if ((i * 7 + j * 3) % 4 != 0) a[i * lda + j] = 0;
      for (int i = 0; i < n; ++i) a[i * lda + i] = 2 + i % 3;
    }
    if (c.kind == 2) {
      // A zero row 20 receives no eliminations and stops step 20.
      for (int j = 0; j < n; ++j) a[20 * lda + j] = 0;
    }
    std::vector<double> expected = a;
    std::vector<std::int32_t> we(n, -9), wa(n, -9);
    const double detExpected = Reference::Invert(expected.data(), n, lda, we.data());
    double det = kSentinel;
    INVMATR(a.data(), n, lda, wa.data(), &det);
    SCOPED_TRACE(::testing::Message() << "n = " << n << ", kind " << c.kind);
    EXPECT_EQ(Bits(detExpected), Bits(det));
    if (c.kind == 2) {
      EXPECT_EQ(0.0, det);
    }
    for (int k = 0; k < n; ++k) {
      if (we[k] != -9) {
        EXPECT_EQ(we[k], wa[k]) << k;
      }
    }
    ExpectSameBits(expected, a);
  }
}

TEST_F(InverseTest, InverseAgreesWithReferenceLapack) {
  std::mt19937_64 rng(9);
  for (int n : {3, 20, 150}) {
    std::vector<double> a = RandomMatrix(rng, n, n, n);
    for (int i = 0; i < n; ++i) a[i * n + i] += 2.0 * std::sqrt(static_cast<double>(n));
    // The inverse of A^T (column-major A) is the transpose of A's inverse,
    // which is A's inverse in row-major order.
    std::vector<double> ref = a;
    std::vector<int> ipiv(n);
    int info = -1, lwork = 64 * n;
    std::vector<double> work(lwork);
    dgetrf_(&n, &n, ref.data(), &n, ipiv.data(), &info);
    ASSERT_EQ(0, info);
    long double refDet = 1;
    for (int i = 0; i < n; ++i) refDet *= ref[i * n + i] * (ipiv[i] != i + 1 ? -1 : 1);
    dgetri_(&n, ref.data(), &n, ipiv.data(), work.data(), &lwork, &info);
    ASSERT_EQ(0, info);

    std::vector<std::int32_t> w(n);
    double det = 0;
    INVMATR(a.data(), n, n, w.data(), &det);
    for (int i = 0; i < n * n; ++i) EXPECT_NEAR(ref[i], a[i], 1e-13) << "n = " << n << ", i = " << i;
    EXPECT_NEAR(1.0L, det / refDet, 1e-12L) << "n = " << n;
  }
}

}  // namespace
}  // namespace NumericTests
