// Complex arithmetic in extended precision for the polynomial routines.
//
// The formulas are the plain textbook ones: no scaling against overflow and
// no recovery of NaN or infinite parts (std::complex does both through the
// C99 helpers, and its square root picks a different branch), so a product
// or quotient that overflows or divides by zero traps like any other
// arithmetic of the library.
#pragma once
#include "numeric/extended.h"
#include "numeric/numeric.h"

namespace Numeric {

struct ComplexExt {
  Extended re;
  Extended im;
};

inline ComplexExt Load(const NumericComplex& c) { return {c.re, c.im}; }

// Rounds both parts to double (into a local value).
inline NumericComplex Round(ComplexExt v) {
  return {static_cast<double>(v.re), static_cast<double>(v.im)};
}

// Rounds both parts to double and stores them straight from the x87 unit:
// an overflowing part leaves its old value (see Numeric::Store).
inline void Store(NumericComplex* dst, ComplexExt v) {
  Store(&dst->re, v.re);
  Store(&dst->im, v.im);
}

inline ComplexExt operator+(ComplexExt a, ComplexExt b) { return {a.re + b.re, a.im + b.im}; }
inline ComplexExt operator-(ComplexExt a, ComplexExt b) { return {a.re - b.re, a.im - b.im}; }

// (a + bi)(c + di) = (ac - bd) + (ad + bc)i
inline ComplexExt operator*(ComplexExt x, ComplexExt y) {
  return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

// Real multiple.
inline ComplexExt operator*(Extended k, ComplexExt y) { return {k * y.re, k * y.im}; }

// x / y: the product with the conjugate of y, divided by |y|^2. A zero
// divisor gives 0/0 (invalid operation) or v/0 (zero divide).
inline ComplexExt operator/(ComplexExt x, ComplexExt y) {
  Extended den = y.re * y.re + y.im * y.im;
  Extended re = x.re * y.re + x.im * y.im;
  Extended im = x.im * y.re - x.re * y.im;
  return {re / den, im / den};
}

// |x| = sqrt(re^2 + im^2).
inline Extended Modulus(ComplexExt x) { return SquareRoot(x.re * x.re + x.im * x.im); }

// Square root of a + bi. For b = 0: sqrt(a) for a >= 0, i*sqrt(|a|) for
// a < 0. Otherwise, with r = |a + bi|: for a >= 0, t = sqrt((r + a)/2) and
// the root is t + (b/2t)i; for a < 0, t = sqrt((r - a)/2) and the root is
// b/2t + ti. (This is not always the principal root: the branch follows the
// sign of a alone.)
inline ComplexExt ComplexRoot(ComplexExt x) {
  if (IsZero(x.im)) {
    if (!Less(x.re, 0)) return {SquareRoot(x.re), 0};
    return {0, SquareRoot(Abs(x.re))};
  }
  Extended r = Modulus(x);
  if (!Less(x.re, 0)) {
    Extended t = SquareRoot((r + x.re) / 2);
    return {t, x.im / (2 * t)};
  }
  Extended t = SquareRoot((r - x.re) / 2);
  return {x.im / (2 * t), t};
}

}  // namespace Numeric
