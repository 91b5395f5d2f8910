// Division and multiplication of complex polynomials (coefficients in
// ascending powers).
#include "numeric/complex_arith.h"
#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::ComplexExt;

// Long division from the top: each quotient coefficient cancels the leading
// coefficient of the running remainder R, which starts as U.
extern "C" void POLDIV(NumericComplex* Q, const NumericComplex* U, const NumericComplex* V,
                       NumericComplex* R, std::int32_t NU, std::int32_t NV) {
  if (NV < 1) return;
  for (std::int32_t i = 0; i < NU; ++i) R[i] = U[i];
  for (std::int32_t i = 0; i < NU; ++i) Q[i] = NumericComplex{0, 0};
  // A dividend of lower degree than the divisor is its own remainder.
  if (NU < NV) return;
  const ComplexExt lead = Numeric::Load(V[NV - 1]);
  for (std::int32_t k = NU - NV; k >= 0; --k) {
    Numeric::Store(&Q[k], Numeric::Load(R[NV - 1 + k]) / lead);
    const ComplexExt q = Numeric::Load(Q[k]);
    for (std::int32_t j = NV - 2 + k; j >= k; --j) {
      Numeric::Store(&R[j], Numeric::Load(R[j]) - q * Numeric::Load(V[j - k]));
    }
  }
  R[NV - 1] = NumericComplex{0, 0};
  Numeric::Fence();
}

// P[i+j] accumulates A[i]*B[j]; every partial sum is stored in P.
extern "C" void POLMUL(NumericComplex* P, const NumericComplex* A, const NumericComplex* B,
                       std::int32_t NA, std::int32_t NB) {
  if (NA < 1 || NB < 1) return;
  for (std::int32_t i = 0; i < NA + NB - 1; ++i) P[i] = NumericComplex{0, 0};
  for (std::int32_t i = 0; i < NA; ++i) {
    const ComplexExt a = Numeric::Load(A[i]);
    for (std::int32_t j = 0; j < NB; ++j) {
      Numeric::Store(&P[i + j], Numeric::Load(P[i + j]) + a * Numeric::Load(B[j]));
    }
  }
  Numeric::Fence();
}

TAVRIL_EXPORT(22, "POLDIV", Routine, &POLDIV);
TAVRIL_EXPORT(23, "POLMUL", Routine, &POLMUL);
