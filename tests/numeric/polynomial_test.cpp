// Real polynomial evaluation (POLY87, POLYDER) and complex polynomial
// division and multiplication (POLDIV, POLMUL).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numeric/numeric.h"
#include "support/fp_trap.h"

namespace {

using TestSupport::ExpectFpTrap;
using TestSupport::FpTrap;

class PolynomialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the x87 extended format and traps";
  }
  TestSupport::FpuTrapScope fpu_;
};

// Complex values, compared bit for bit on their values (+0 == -0).
void ExpectComplex(const NumericComplex& got, double re, double im) {
  EXPECT_EQ(got.re, re);
  EXPECT_EQ(got.im, im);
}

TEST_F(PolynomialTest, HornerValueAndDerivative) {
  struct Case {
    std::vector<double> c;
    double x;
    long double value, slope;
  };
  const Case cases[] = {
      {{1, 2, 3}, 2, 17, 14},
      {{5}, 123.5, 5, 0},                 // degree 0: C[0], derivative 0
      {{1, -2, 1}, 1, 0, 0},              // (x-1)^2 at its double root
      {{-6, 11, -6, 1}, 3, 0, 2},         // (x-1)(x-2)(x-3) at 3
      {{0, 0, 0, 0, 1}, -0.5, 0.0625L, -0.5L},
  };
  for (const Case& c : cases) {
    const std::int32_t n = static_cast<std::int32_t>(c.c.size()) - 1;
    EXPECT_EQ(POLY87(c.c.data(), c.x, n), c.value) << "degree " << n << " at " << c.x;
    EXPECT_EQ(POLYDER(c.c.data(), c.x, n), c.slope) << "degree " << n << " at " << c.x;
  }
}

TEST_F(PolynomialTest, ResultKeepsExtendedPrecision) {
  // 1 + x at x = 2^-60 is not a double; the extended result holds it.
  const double c[] = {1, 1};
  const double x = std::ldexp(1.0, -60);
  EXPECT_EQ(POLY87(c, x, 1), 1.0L + 0x1p-60L);
  // p'(x) of x^2 + x is 2x + 1 = 1 + 2^-59.
  const double q[] = {0, 1, 1};
  EXPECT_EQ(POLYDER(q, x, 2), 1.0L + 0x1p-59L);
}

TEST_F(PolynomialTest, NegativeDegreeReadsNothing) {
  EXPECT_EQ(POLY87(nullptr, 2, -1), 0.0L);
  EXPECT_EQ(POLYDER(nullptr, 2, -1), 0.0L);
}

TEST_F(PolynomialTest, OverflowBeyondTheExtendedRangeTraps) {
  std::vector<double> c(21, 0.0);
  c[20] = 1;  // x^20 at 1e300 is 1e6000
  EXPECT_EQ(ExpectFpTrap([&] { (void)POLY87(c.data(), 1e300, 20); }), FpTrap::Overflow);
}

TEST_F(PolynomialTest, ProductClearsItsOutputFirst) {
  const NumericComplex a[] = {{1, 0}, {1, 0}};   // 1 + z
  const NumericComplex b[] = {{1, 0}, {-1, 0}};  // 1 - z
  NumericComplex p[4] = {{9, 9}, {9, 9}, {9, 9}, {7, 7}};
  POLMUL(p, a, b, 2, 2);
  ExpectComplex(p[0], 1, 0);
  ExpectComplex(p[1], 0, 0);
  ExpectComplex(p[2], -1, 0);
  ExpectComplex(p[3], 7, 7);  // beyond NA + NB - 1: untouched
}

TEST_F(PolynomialTest, ProductOfComplexFactors) {
  // (z + i)(z - i)(z - 2) = z^3 - 2z^2 + z - 2
  const NumericComplex a[] = {{0, 1}, {1, 0}};
  const NumericComplex b[] = {{0, -1}, {1, 0}};
  const NumericComplex c[] = {{-2, 0}, {1, 0}};
  NumericComplex ab[3], abc[4];
  POLMUL(ab, a, b, 2, 2);
  POLMUL(abc, ab, c, 3, 2);
  const double expected[4] = {-2, 1, -2, 1};
  for (int k = 0; k < 4; ++k) ExpectComplex(abc[k], expected[k], 0);
}

TEST_F(PolynomialTest, ProductWithAnEmptyFactorWritesNothing) {
  const NumericComplex a[] = {{1, 0}};
  NumericComplex p[2] = {{5, 5}, {5, 5}};
  POLMUL(p, a, a, 0, 1);
  POLMUL(p, a, a, 1, -3);
  ExpectComplex(p[0], 5, 5);
  ExpectComplex(p[1], 5, 5);
}

TEST_F(PolynomialTest, ProductBeyondTheDoubleRangeTraps) {
  const NumericComplex a[] = {{1e300, 0}};
  NumericComplex p[1] = {{5, 5}};
  EXPECT_EQ(ExpectFpTrap([&] { POLMUL(p, a, a, 1, 1); }), FpTrap::Overflow);
  // The cleared coefficient stays: the overflowing store writes nothing.
  EXPECT_EQ(p[0].re, 0.0);
}

TEST_F(PolynomialTest, DivisionWithoutRemainder) {
  const NumericComplex u[] = {{-1, 0}, {0, 0}, {1, 0}};  // z^2 - 1
  const NumericComplex v[] = {{-1, 0}, {1, 0}};          // z - 1
  NumericComplex q[3] = {{9, 9}, {9, 9}, {9, 9}};
  NumericComplex r[3] = {{9, 9}, {9, 9}, {9, 9}};
  POLDIV(q, u, v, r, 3, 2);
  ExpectComplex(q[0], 1, 0);
  ExpectComplex(q[1], 1, 0);
  ExpectComplex(q[2], 0, 0);
  ExpectComplex(r[0], 0, 0);
  ExpectComplex(r[1], 0, 0);
  ExpectComplex(r[2], 1, 0);  // keeps U's leading coefficient
}

TEST_F(PolynomialTest, DivisionReassemblesTheDividend) {
  // U of degree 4 and V of degree 2 with complex coefficients: Q*V + R = U.
  const NumericComplex u[] = {{1, 2}, {-3, 0.5}, {0.25, -1}, {2, 2}, {1.5, -0.5}};
  const NumericComplex v[] = {{0.5, -1}, {1, 1}, {2, -0.25}};
  NumericComplex q[5], r[5];
  POLDIV(q, u, v, r, 5, 3);
  NumericComplex qv[5];
  POLMUL(qv, q, v, 3, 3);
  for (int k = 0; k < 5; ++k) {
    const NumericComplex rem = k < 2 ? r[k] : NumericComplex{0, 0};
    EXPECT_NEAR(qv[k].re + rem.re, u[k].re, 1e-14) << k;
    EXPECT_NEAR(qv[k].im + rem.im, u[k].im, 1e-14) << k;
  }
  ExpectComplex(r[2], 0, 0);
  ExpectComplex(q[3], 0, 0);
  ExpectComplex(q[4], 0, 0);
}

TEST_F(PolynomialTest, DividendOfLowerDegreeIsTheRemainder) {
  const NumericComplex u[] = {{3, 1}, {4, -1}};
  const NumericComplex v[] = {{1, 0}, {0, 0}, {1, 0}};
  NumericComplex q[3] = {{9, 9}, {9, 9}, {9, 9}};
  NumericComplex r[3] = {{9, 9}, {9, 9}, {9, 9}};
  POLDIV(q, u, v, r, 2, 3);
  ExpectComplex(q[0], 0, 0);
  ExpectComplex(q[1], 0, 0);
  ExpectComplex(r[0], 3, 1);
  ExpectComplex(r[1], 4, -1);
  // Only NU elements of Q and R belong to the caller.
  ExpectComplex(q[2], 9, 9);
  ExpectComplex(r[2], 9, 9);
}

TEST_F(PolynomialTest, DivisionByNothingWritesNothing) {
  const NumericComplex u[] = {{3, 1}};
  NumericComplex q[1] = {{9, 9}}, r[1] = {{9, 9}};
  POLDIV(q, u, nullptr, r, 1, 0);
  ExpectComplex(q[0], 9, 9);
  ExpectComplex(r[0], 9, 9);
}

TEST_F(PolynomialTest, ZeroLeadingCoefficientOfTheDivisorTraps) {
  const NumericComplex u[] = {{1, 0}, {1, 0}};
  const NumericComplex v[] = {{1, 0}, {0, 0}};
  NumericComplex q[2], r[2];
  EXPECT_EQ(ExpectFpTrap([&] { POLDIV(q, u, v, r, 2, 2); }), FpTrap::Invalid);
}

}  // namespace
