// Romberg integration: trapezoid sums with doubled numbers of intervals,
// extrapolated by Richardson's rule.
#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Extended;

namespace {

// Rows 0 .. 14 of the table: the finest trapezoid sum has 2^14 intervals.
constexpr int kRows = 15;

// f(x) with x rounded to double; a trap pending from the caller's last
// store fires before the client code runs.
inline Extended Evaluate(NumericIntegrand f, Extended x) {
  const double arg = static_cast<double>(x);
  Numeric::Fence();
  return f(arg);
}

}  // namespace

extern "C" long double ROMBERG(double A, double B, double Tol, std::int32_t* Error,
                               NumericIntegrand F) {
  *Error = 0;
  // T[m][j]: trapezoid sum with 2^m intervals (j = 0), extrapolated j times.
  Extended T[kRows][kRows];
  const Extended a = A;
  const Extended width = static_cast<Extended>(B) - a;
  // 4^j - 1, the denominators of Richardson's rule.
  Extended den[kRows];
  Extended power = 4;
  for (int j = 1; j < kRows; ++j, power *= 4) den[j] = power - 1;
  auto extrapolate = [&](int m, int j) {
    T[m][j] = T[m][j - 1] + (T[m][j - 1] - T[m - 1][j - 1]) / den[j];
  };

  const Extended fb = Evaluate(F, B);
  const Extended fa = Evaluate(F, A);
  // S: the sum of the function values, the two ends counting half.
  Extended s = (fa + fb) / 2;
  T[0][0] = width * s;
  Extended n = 2;
  Extended h = width / 2;
  s = s + Evaluate(F, a + h);
  T[1][0] = h * s;
  for (int m = 1; m + 1 < kRows; ++m) {
    extrapolate(m, m);
    n = 2 * n;
    h = width / n;
    const std::int64_t count = static_cast<std::int64_t>(1) << (m + 1);
    for (std::int64_t i = 1; i < count; i += 2) s = s + Evaluate(F, a + static_cast<Extended>(i) * h);
    T[m + 1][0] = h * s;
    for (int j = 1; j <= m; ++j) {
      extrapolate(m + 1, j);
      // Absolute test on the corrections that produced T[m][j] and
      // T[m+1][j].
      const Extended older = Numeric::Abs(T[m][j - 1] - T[m - 1][j - 1]) / den[j];
      const Extended newer = Numeric::Abs(T[m + 1][j - 1] - T[m][j - 1]) / den[j];
      if (!Numeric::Greater(older, Tol) && !Numeric::Greater(newer, Tol)) return T[m + 1][j];
    }
  }
  *Error = 1;
  return T[kRows - 1][kRows - 2];
}

TAVRIL_EXPORT(44, "ROMBERG", Routine, &ROMBERG);
