// Roots of complex polynomials: Laguerre's iteration (LAGUERRE) and the
// search for all roots with deflation, polishing and sorting (FINDROOTS).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "numeric/numeric.h"
#include "support/fp_trap.h"

namespace {

using Cplx = std::complex<long double>;

class RootsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the x87 extended format and traps";
  }
  TestSupport::FpuTrapScope fpu_;
};

// Coefficients (ascending) of the monic polynomial with the given roots.
std::vector<NumericComplex> FromRoots(const std::vector<Cplx>& roots) {
  std::vector<Cplx> c{1};
  for (const Cplx& r : roots) {
    std::vector<Cplx> next(c.size() + 1, 0);
    for (std::size_t k = 0; k < c.size(); ++k) {
      next[k + 1] += c[k];
      next[k] -= r * c[k];
    }
    c = next;
  }
  std::vector<NumericComplex> out;
  for (const Cplx& v : c) out.push_back({static_cast<double>(v.real()), static_cast<double>(v.imag())});
  return out;
}

Cplx At(const NumericComplex& c) { return {c.re, c.im}; }

struct FoundRoots {
  std::vector<NumericComplex> roots;
  bool coefficientsKept;
};

FoundRoots Find(const std::vector<NumericComplex>& a) {
  const std::int32_t m = static_cast<std::int32_t>(a.size()) - 1;
  std::vector<NumericComplex> copy = a, work(a.size()), roots(m);
  FINDROOTS(copy.data(), work.data(), roots.data(), m);
  bool kept = true;
  for (std::size_t k = 0; k < a.size(); ++k) {
    kept = kept && copy[k].re == a[k].re && copy[k].im == a[k].im;
  }
  return {roots, kept};
}

TEST_F(RootsTest, ConjugatePairFromZeroComesOutInSearchOrder) {
  // z^2 + 1: the search from 0 meets +i first (equal moduli take G+),
  // deflation leaves z + i, and the sort keeps equal real parts in place.
  const FoundRoots r = Find({{1, 0}, {0, 0}, {1, 0}});
  ASSERT_TRUE(r.coefficientsKept);
  EXPECT_EQ(r.roots[0].re, 0.0);
  EXPECT_EQ(r.roots[0].im, -1.0);
  EXPECT_EQ(r.roots[1].re, 0.0);
  EXPECT_EQ(r.roots[1].im, 1.0);
}

TEST_F(RootsTest, RealRootsAreExactAndSorted) {
  const FoundRoots r = Find({{2, 0}, {-3, 0}, {1, 0}});  // (z-1)(z-2)
  ASSERT_TRUE(r.coefficientsKept);
  EXPECT_EQ(r.roots[0].re, 1.0);
  EXPECT_EQ(r.roots[0].im, 0.0);
  EXPECT_EQ(r.roots[1].re, 2.0);
  EXPECT_EQ(r.roots[1].im, 0.0);
}

TEST_F(RootsTest, KnownRootsAreFoundAndSortedByRealPart) {
  struct Case {
    const char* name;
    std::vector<Cplx> roots;
    double tolerance;
  };
  const Case cases[] = {
      {"1..5", {1, 2, 3, 4, 5}, 1e-10},
      {"complex coefficients", {Cplx(-3, 0), Cplx(1, 1), Cplx(2, -1)}, 1e-12},
      {"conjugate pair and real roots", {Cplx(-2, 0), Cplx(-0.5L, 0), Cplx(0.25L, 3), Cplx(4, 0)}, 1e-12},
      {"cube roots of 8", {Cplx(-1, -std::sqrt(3.0L)), Cplx(-1, std::sqrt(3.0L)), Cplx(2, 0)}, 1e-12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Cplx>& all = c.roots;
    const FoundRoots r = Find(FromRoots(all));
    ASSERT_TRUE(r.coefficientsKept);
    ASSERT_EQ(r.roots.size(), all.size());
    for (std::size_t k = 0; k + 1 < r.roots.size(); ++k) EXPECT_LE(r.roots[k].re, r.roots[k + 1].re);
    // Every expected root is matched by a found one (roots with equal real
    // parts may come in either order).
    for (const Cplx& want : all) {
      long double best = 1e300L;
      for (const NumericComplex& got : r.roots) best = std::min(best, std::abs(At(got) - want));
      EXPECT_LE(best, c.tolerance) << want;
    }
  }
}

TEST_F(RootsTest, RealRootsGetAnExactlyZeroImaginaryPart) {
  const FoundRoots r = Find(FromRoots({-7, 0.5L, 3}));
  for (const NumericComplex& z : r.roots) EXPECT_EQ(z.im, 0.0) << z.re;
}

TEST_F(RootsTest, MultipleRootsConvergeToTheAccuracyTheMultiplicityAllows) {
  // (z-1)^3 (z+2): a triple root is only determined to about eps^(1/3).
  const FoundRoots r = Find(FromRoots({1, 1, 1, -2}));
  EXPECT_NEAR(r.roots[0].re, -2.0, 1e-12);
  for (int k = 1; k < 4; ++k) {
    EXPECT_LE(std::abs(At(r.roots[k]) - Cplx(1, 0)), 1e-4L) << k;
  }
}

TEST_F(RootsTest, LaguerreStepsAndStops) {
  const NumericComplex a[] = {{1, 0}, {0, 0}, {1, 0}};  // z^2 + 1
  NumericComplex x{0, 0};
  LAGUERRE(a, &x, 2);
  EXPECT_EQ(x.re, 0.0);
  EXPECT_EQ(x.im, 1.0);
  // From an exact root it returns at once.
  x = {0, -1};
  LAGUERRE(a, &x, 2);
  EXPECT_EQ(x.re, 0.0);
  EXPECT_EQ(x.im, -1.0);
  // Degree 1 is Newton's step: the root in one step.
  const NumericComplex line[] = {{-3, 0}, {2, 0}};
  x = {10, 5};
  LAGUERRE(line, &x, 1);
  EXPECT_EQ(x.re, 1.5);
  EXPECT_EQ(x.im, 0.0);
}

TEST_F(RootsTest, LaguerreLeavesAFlatPointThatIsNoRoot) {
  // p' = p'' = 0 at 0 for z^3 + 1 and z^4 - 1: both candidate denominators
  // vanish, and the iteration must still move off and converge.
  struct Case {
    std::vector<NumericComplex> a;
  };
  const Case cases[] = {{{{1, 0}, {0, 0}, {0, 0}, {1, 0}}}, {{{-1, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}}}};
  for (const Case& c : cases) {
    const std::int32_t m = static_cast<std::int32_t>(c.a.size()) - 1;
    NumericComplex x{0, 0};
    LAGUERRE(c.a.data(), &x, m);
    // |x^m| = 1 for every root of z^m +- 1.
    EXPECT_NEAR(static_cast<double>(std::abs(std::pow(At(x), m))), 1.0, 1e-12) << "degree " << m;
    const Cplx value = std::pow(At(x), m) + At(c.a[0]);
    EXPECT_LE(std::abs(value), 1e-12L) << "degree " << m;
  }
}

TEST_F(RootsTest, NoDegreeWritesNothing) {
  const NumericComplex a[] = {{1, 0}};
  NumericComplex x{3, 4};
  LAGUERRE(a, &x, 0);
  EXPECT_EQ(x.re, 3.0);
  EXPECT_EQ(x.im, 4.0);
  NumericComplex w[1] = {{9, 9}};
  FINDROOTS(a, w, nullptr, 0);
  EXPECT_EQ(w[0].re, 9.0);
}

}  // namespace
