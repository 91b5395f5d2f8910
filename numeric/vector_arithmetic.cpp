// Element-wise vector arithmetic: CROSSPROD, VADDV, VSUBV, VXV, KXV,
// NORMALIZE.
//
// Each element is computed in extended precision from its inputs and
// rounded once when stored. Element i of the inputs is read before element
// i of the output is written, so the output may be one of the inputs.
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Extended;

extern "C" void CROSSPROD(double* C, const double* A, const double* B) {
  // All six inputs are read before the first store: C may be A or B.
  const Extended a0 = A[0], a1 = A[1], a2 = A[2];
  const Extended b0 = B[0], b1 = B[1], b2 = B[2];
  const Extended c0 = a1 * b2 - a2 * b1;
  const Extended c1 = a2 * b0 - a0 * b2;
  const Extended c2 = a0 * b1 - a1 * b0;
  Numeric::Store(&C[0], c0);
  Numeric::Store(&C[1], c1);
  Numeric::Store(&C[2], c2);
  Numeric::Fence();
}

extern "C" void VADDV(double* C, const double* A, const double* B, std::int32_t N) {
  for (std::int32_t i = 0; i < N; ++i) Numeric::Store(&C[i], static_cast<Extended>(A[i]) + B[i]);
  Numeric::Fence();
}

extern "C" void VSUBV(double* C, const double* A, const double* B, std::int32_t N) {
  for (std::int32_t i = 0; i < N; ++i) Numeric::Store(&C[i], static_cast<Extended>(A[i]) - B[i]);
  Numeric::Fence();
}

extern "C" void VXV(double* C, const double* A, const double* B, std::int32_t N) {
  for (std::int32_t i = 0; i < N; ++i) Numeric::Store(&C[i], static_cast<Extended>(A[i]) * B[i]);
  Numeric::Fence();
}

extern "C" void KXV(double* C, double K, const double* A, std::int32_t N) {
  const Extended k = K;
  for (std::int32_t i = 0; i < N; ++i) Numeric::Store(&C[i], k * A[i]);
  Numeric::Fence();
}

extern "C" void NORMALIZE(double* V, std::int32_t N) {
  if (N <= 0) return;
  // Scales to unit sum, not unit length. A zero sum divides by zero before
  // anything is stored.
  Extended s = 0;
  for (std::int32_t i = 0; i < N; ++i) s += V[i];
  const Extended r = 1.0L / s;
  for (std::int32_t i = 0; i < N; ++i) Numeric::Store(&V[i], V[i] * r);
  Numeric::Fence();
}

TAVRIL_EXPORT(7, "CROSSPROD", Routine, &CROSSPROD);
TAVRIL_EXPORT(8, "VADDV", Routine, &VADDV);
TAVRIL_EXPORT(9, "VSUBV", Routine, &VSUBV);
TAVRIL_EXPORT(10, "VXV", Routine, &VXV);
TAVRIL_EXPORT(11, "KXV", Routine, &KXV);
TAVRIL_EXPORT(17, "NORMALIZE", Routine, &NORMALIZE);
