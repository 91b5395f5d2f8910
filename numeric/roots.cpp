// Roots of complex polynomials: Laguerre's iteration for one root, and all
// roots by repeated search with deflation, polishing and sorting.
#include <cmath>

#include "numeric/complex_arith.h"
#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::ComplexExt;
using Numeric::Extended;

namespace {

// Relative rounding bound of the polynomial value below which the iterate
// counts as a root. Held in single precision, as the fractions below.
constexpr float kStopFactor = 1e-12f;
// Every tenth step is shortened by the next of these fractions, which
// breaks limit cycles of the plain iteration.
constexpr float kFractions[8] = {0.5f, 0.25f, 0.75f, 0.13f, 0.38f, 0.62f, 0.88f, 1.0f};
constexpr int kMaxSteps = 80;
// Imaginary parts below this fraction of the real part are rounding noise.
constexpr float kRealRootFactor = 1e-15f;

// The iterate is kept in the caller's record: every step is rounded to
// double and stored, and the "no change" exit compares the stored values.
void Improve(const NumericComplex* A, NumericComplex* X, std::int32_t M) {
  const Extended m = M;
  for (int k = 1; k <= kMaxSteps; ++k) {
    const ComplexExt x = Numeric::Load(*X);
    // p(x) in b, p'(x) in d, p''(x)/2 in f, and a bound e of the rounding
    // error of b.
    ComplexExt b = Numeric::Load(A[M]);
    Extended e = Numeric::Modulus(b);
    ComplexExt d{0, 0};
    ComplexExt f{0, 0};
    const Extended a = Numeric::Modulus(x);
    for (std::int32_t j = M - 1; j >= 0; --j) {
      f = x * f + d;
      d = x * d + b;
      b = x * b + Numeric::Load(A[j]);
      e = Numeric::Modulus(b) + a * e;
    }
    e = static_cast<Extended>(kStopFactor) * e;
    if (!Numeric::Greater(Numeric::Modulus(b), e)) return;  // a root within rounding

    const ComplexExt g = d / b;
    const ComplexExt h = g * g - static_cast<Extended>(2) * (f / b);
    const ComplexExt s = Numeric::ComplexRoot((m - 1) * (m * h - g * g));
    const ComplexExt gp = g + s;
    const ComplexExt gm = g - s;
    const Extended modp = Numeric::Modulus(gp);
    const Extended modm = Numeric::Modulus(gm);
    const bool takeMinus = Numeric::Greater(modm, modp);
    const ComplexExt denom = takeMinus ? gm : gp;
    const Extended modulus = takeMinus ? modm : modp;
    ComplexExt step;
    if (Numeric::Greater(modulus, 0)) {
      step = ComplexExt{m, 0} / denom;
    } else {
      // p' and p'' vanish at a point that is no root (z^3 + 1 at 0): no
      // direction is known, so step off by a distance that scales with x,
      // in a direction that turns with every step.
      const Extended scale = 1 + a;
      step = {scale * std::cos(static_cast<Extended>(k)), scale * std::sin(static_cast<Extended>(k))};
    }
    const NumericComplex x1 = Numeric::Round(x - step);
    if (Numeric::Equal(x1.re, X->re) && Numeric::Equal(x1.im, X->im)) return;
    if (k % 10 != 0) {
      *X = x1;
    } else {
      Numeric::Store(X, x - static_cast<Extended>(kFractions[k / 10 - 1]) * step);
    }
    Numeric::Fence();
  }
}

}  // namespace

extern "C" void LAGUERRE(const NumericComplex* A, NumericComplex* X, std::int32_t M) {
  if (M < 1) return;
  Improve(A, X, M);
}

extern "C" void FINDROOTS(const NumericComplex* A, NumericComplex* W, NumericComplex* Roots,
                          std::int32_t M) {
  if (M < 1) return;
  for (std::int32_t i = 0; i <= M; ++i) W[i] = A[i];
  // Find a root of the remaining polynomial of degree j, then divide it out.
  for (std::int32_t j = M; j >= 1; --j) {
    NumericComplex x{0, 0};
    Improve(W, &x, j);
    if (!Numeric::Greater(Numeric::Abs(x.im),
                          static_cast<Extended>(kRealRootFactor) * Numeric::Abs(x.re))) {
      x.im = 0;
    }
    Roots[j - 1] = x;
    const ComplexExt r = Numeric::Load(x);
    ComplexExt b = Numeric::Load(W[j]);
    for (std::int32_t i = j - 1; i >= 0; --i) {
      const ComplexExt c = Numeric::Load(W[i]);
      Numeric::Store(&W[i], b);
      b = r * b + c;
    }
  }
  // The deflated polynomials carry rounding errors: polish every root
  // against the full polynomial.
  for (std::int32_t i = 0; i < M; ++i) Improve(A, &Roots[i], M);
  // Selection sort by real part; among equal real parts the earlier root
  // stays first.
  for (std::int32_t i = 0; i + 1 < M; ++i) {
    std::int32_t best = i;
    for (std::int32_t k = i + 1; k < M; ++k) {
      if (Numeric::Less(Roots[k].re, Roots[best].re)) best = k;
    }
    if (best != i) {
      const NumericComplex t = Roots[i];
      Roots[i] = Roots[best];
      Roots[best] = t;
    }
  }
  Numeric::Fence();
}

TAVRIL_EXPORT(20, "LAGUERRE", Routine, &LAGUERRE);
TAVRIL_EXPORT(21, "FINDROOTS", Routine, &FINDROOTS);
