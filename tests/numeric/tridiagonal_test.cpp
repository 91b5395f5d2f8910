// Tridiagonal systems: TMDECOMP and TMSOLVE.
#include <array>
#include <random>
#include <vector>

#include "numeric/numeric.h"
#include "numeric_test_support.h"

namespace NumericTests {
namespace {

class TridiagonalTest : public NumericTest {};

TEST_F(TridiagonalTest, SolvesAgainstReferenceLapack) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {2, 3, 10, 200}) {
    // Diagonally dominant rows (no pivoting needed) in rows of 4 (ld 4).
    const int ldt = 4;
    std::vector<double> t(n * ldt, kSentinel), b(n);
    std::vector<double> dl(n - 1), d(n), du(n - 1);
    for (int r = 0; r < n; ++r) {
      t[r * ldt + 0] = r > 0 ? u(rng) : kSentinel;
      t[r * ldt + 1] = 3 + u(rng);
      t[r * ldt + 2] = r < n - 1 ? u(rng) : kSentinel;
      b[r] = u(rng);
      d[r] = t[r * ldt + 1];
      if (r > 0) dl[r - 1] = t[r * ldt];
      if (r < n - 1) du[r] = t[r * ldt + 2];
    }
    std::vector<double> x = b;
    int info = -1, one = 1;
    dgtsv_(&n, &one, dl.data(), d.data(), du.data(), x.data(), &n, &info);
    ASSERT_EQ(0, info);

    std::int32_t ourInfo = -1;
    TMDECOMP(t.data(), ldt, n, &ourInfo);
    EXPECT_EQ(0, ourInfo);
    TMSOLVE(t.data(), b.data(), ldt, n);
    for (int r = 0; r < n; ++r) EXPECT_NEAR(x[r], b[r], 1e-14) << "n = " << n << ", r = " << r;
    // Column 3 (outside the matrix) and the unused corners stay.
    EXPECT_EQ(kSentinel, t[0]);
    EXPECT_EQ(kSentinel, t[(n - 1) * ldt + 2]);
    for (int r = 0; r < n; ++r) EXPECT_EQ(kSentinel, t[r * ldt + 3]);
  }
}

TEST_F(TridiagonalTest, StoresNegatedMultipliersAndPivots) {
  SKIP_WITHOUT_X87();
  // Rows (sub, diag, super): (-, 2, 1), (1, 2, 1), (1, 2, -).
  std::array<double, 9> t{kSentinel, 2, 1, 1, 2, 1, 1, 2, kSentinel};
  std::int32_t info = -1;
  TMDECOMP(t.data(), 3, 3, &info);
  EXPECT_EQ(0, info);
  EXPECT_EQ(-0.5, t[3]);
  EXPECT_EQ(1.5, t[4]);
  // m = -1/1.5 and d = 2 + m carried in extended precision, rounded when
  // stored.
  const long double m = -1.0L / 1.5L;
  EXPECT_EQ(static_cast<double>(m), t[6]);
  EXPECT_EQ(static_cast<double>(2.0L + m * 1.0L), t[7]);
  std::array<double, 3> b{3, 4, 3};  // x = (1, 1, 1)
  TMSOLVE(t.data(), b.data(), 3, 3);
  for (double x : b) EXPECT_NEAR(1.0, x, 1e-15);
}

TEST_F(TridiagonalTest, ZeroPivots) {
  SKIP_WITHOUT_X87();
  // A zero first pivot stops the factorisation with Info 1.
  std::array<double, 6> t{kSentinel, 0, 1, 1, 2, kSentinel};
  std::int32_t info = -1;
  TMDECOMP(t.data(), 3, 2, &info);
  EXPECT_EQ(1, info);
  EXPECT_EQ(1, t[3]);

  // A zero last pivot is not tested; TMSOLVE divides by it.
  std::array<double, 6> s{kSentinel, 1, 1, 1, 1, kSentinel};
  TMDECOMP(s.data(), 3, 2, &info);
  EXPECT_EQ(0, info);
  EXPECT_EQ(0, s[4]);
  std::array<double, 2> b{1, 2};
  EXPECT_EQ(FpTrap::DivideByZero, ExpectFpTrap([&] { TMSOLVE(s.data(), b.data(), 3, 2); }));
}

TEST_F(TridiagonalTest, OneAndFewerRows) {
  std::array<double, 3> t{kSentinel, 4, kSentinel};
  std::int32_t info = -1;
  TMDECOMP(t.data(), 3, 1, &info);
  EXPECT_EQ(0, info);
  EXPECT_EQ((std::array<double, 3>{kSentinel, 4, kSentinel}), t);
  std::array<double, 1> b{2};
  TMSOLVE(t.data(), b.data(), 3, 1);
  EXPECT_EQ(0.5, b[0]);

  for (int n : {0, -3}) {
    info = -1;
    TMDECOMP(t.data(), 3, n, &info);
    EXPECT_EQ(0, info);
    TMSOLVE(t.data(), b.data(), 3, n);
    EXPECT_EQ(0.5, b[0]);
    EXPECT_EQ(4, t[1]);
  }
}

}  // namespace
}  // namespace NumericTests
