// Evaluation of real polynomials and their derivative by Horner's scheme.
#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Extended;

extern "C" long double POLY87(const double* C, double X, std::int32_t N) {
  if (N < 0) return 0;
  Extended x = X;
  Extended p = C[N];
  for (std::int32_t k = N - 1; k >= 0; --k) p = p * x + C[k];
  return p;
}

// Value and derivative together: d accumulates p' from the partial values.
extern "C" long double POLYDER(const double* C, double X, std::int32_t N) {
  if (N <= 0) return 0;
  Extended x = X;
  Extended p = C[N];
  Extended d = 0;
  for (std::int32_t k = N - 1; k >= 0; --k) {
    d = d * x + p;
    p = p * x + C[k];
  }
  return d;
}

TAVRIL_EXPORT(18, "POLY87", Routine, &POLY87);
TAVRIL_EXPORT(19, "POLYDER", Routine, &POLYDER);
