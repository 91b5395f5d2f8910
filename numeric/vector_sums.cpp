// Sums over vectors, returned in extended precision: SUMV, DOTPROD, MAGV.
//
// Each is one running sum in ascending index order, started at 0 and never
// rounded to double.
#include <cstddef>
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Extended;

extern "C" long double SUMV(const double* V, std::int32_t N) {
  Extended s = 0;
  for (std::int32_t i = 0; i < N; ++i) s += V[i];
  return s;
}

extern "C" long double DOTPROD(const double* V1, std::int32_t Inc1, const double* V2,
                               std::int32_t Inc2, std::int32_t N) {
  Extended s = 0;
  const std::ptrdiff_t step1 = Inc1, step2 = Inc2;
  for (std::int32_t i = 0; i < N; ++i) s += static_cast<Extended>(V1[i * step1]) * V2[i * step2];
  return s;
}

extern "C" long double MAGV(const double* V, std::int32_t N) {
  Extended s = 0;
  for (std::int32_t i = 0; i < N; ++i) {
    const Extended v = V[i];
    s += v * v;
  }
  return Numeric::SquareRoot(s);
}

TAVRIL_EXPORT(5, "SUMV", Routine, &SUMV);
TAVRIL_EXPORT(6, "DOTPROD", Routine, &DOTPROD);
TAVRIL_EXPORT(12, "MAGV", Routine, &MAGV);
