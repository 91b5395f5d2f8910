// Statistics of a data set: MEANSDEV (mean and sample standard deviation)
// and LINFIT (least-squares straight line).
//
// Both make one pass forming extended-precision sums and then evaluate
// closed formulas. Outputs are stored one by one, each delivering its own
// trap, in a fixed order: when a later formula faults (N = 1 in MEANSDEV,
// N <= 2 or equal abscissae in LINFIT), the outputs stored before keep their
// new values and the later ones their old.
//
// The one-pass formulas subtract nearly equal sums. For constant data, or
// points exactly on a line, the difference that must be 0 can come out a
// few units below 0 by rounding, and its square root would raise invalid
// operation. Such a negative difference is taken as 0; every non-negative
// one is used as it is.
#include <cmath>
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Extended;
using Numeric::SquareRoot;
using Numeric::StoreFenced;

namespace {

// Rounding noise below zero becomes 0. The comparison is quiet: a NaN
// passes through (and propagates) as it would without the clamp.
inline Extended NotBelowZero(Extended x) { return std::isless(x, 0.0L) ? 0.0L : x; }

}  // namespace

extern "C" void MEANSDEV(const double* V, double* Mean, double* StdDev, std::int32_t N) {
  if (N <= 0) return;
  Extended s1 = 0, s2 = 0;
  for (std::int32_t i = 0; i < N; ++i) {
    const Extended v = V[i];
    s1 += v;
    s2 += v * v;
  }
  const Extended n = N;
  StoreFenced(Mean, s1 / n);
  const Extended numerator = NotBelowZero(s2 - s1 * s1 / n);
  StoreFenced(StdDev, SquareRoot(numerator / (n - 1)));
}

extern "C" void LINFIT(const double* X, const double* Y, double* Slope, double* Intercept,
                       double* Correlation, double* SlopeError, double* InterceptError, std::int32_t N) {
  if (N <= 0) return;
  Extended sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (std::int32_t i = 0; i < N; ++i) {
    const Extended x = X[i], y = Y[i];
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
  }
  const Extended n = N;
  const Extended qxx = sxx - sx * sx / n;
  const Extended qxy = sxy - sx * sy / n;
  const Extended qyy = syy - sy * sy / n;

  const Extended slope = qxy / qxx;
  StoreFenced(Slope, slope);
  const Extended intercept = ((sy * sxx - sx * sxy) / n) / qxx;
  StoreFenced(Intercept, intercept);
  // Residual sum of squares, from the unrounded coefficients.
  const Extended residual = NotBelowZero(syy - intercept * sy - slope * sxy);
  const Extended s = SquareRoot(residual / (n - 2));
  const Extended slopeError = s / SquareRoot(qxx);
  StoreFenced(SlopeError, slopeError);
  StoreFenced(InterceptError, slopeError * SquareRoot(sxx / n));
  StoreFenced(Correlation, qxy / SquareRoot(qxx * qyy));
}

TAVRIL_EXPORT(40, "MEANSDEV", Routine, &MEANSDEV);
TAVRIL_EXPORT(41, "LINFIT", Routine, &LINFIT);
