// Tridiagonal systems without pivoting: TMDECOMP factorises, TMSOLVE solves.
//
// Row r of T holds equation r: column 0 the sub-diagonal coefficient (of
// x[r-1]), column 1 the diagonal, column 2 the super-diagonal (of x[r+1]).
// The factorisation stores the negated multipliers in column 0 and the new
// pivots in column 1. The running pivot d and the running values of the
// solve stay in extended precision from one row to the next; each is also
// stored, rounded, as it goes.
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::At;
using Numeric::Extended;

extern "C" void TMDECOMP(double* T, std::int32_t LDT, std::int32_t N, std::int32_t* Info) {
  *Info = 0;
  if (N <= 1) return;
  Extended d = T[At(0, LDT, 1)];
  for (std::int32_t r = 0; r + 1 < N; ++r) {
    // Only the first N-1 pivots are tested; a zero last pivot shows when
    // TMSOLVE divides by it.
    if (Numeric::IsZero(d)) {
      *Info = 1;
      break;
    }
    double* next = T + At(r + 1, LDT, 0);
    const Extended m = -static_cast<Extended>(next[0]) / d;
    Numeric::Store(&next[0], m);
    d = next[1] + m * T[At(r, LDT, 2)];
    Numeric::Store(&next[1], d);
  }
  Numeric::Fence();
}

extern "C" void TMSOLVE(const double* T, double* B, std::int32_t LDT, std::int32_t N) {
  if (N < 1) return;
  // Forward: the stored multipliers carry their sign, so they are added.
  Extended y = B[0];
  for (std::int32_t r = 1; r < N; ++r) {
    y = B[r] + T[At(r, LDT, 0)] * y;
    Numeric::Store(&B[r], y);
  }
  // Back substitution; a zero pivot divides by zero.
  Extended x = B[N - 1] / static_cast<Extended>(T[At(N - 1, LDT, 1)]);
  Numeric::Store(&B[N - 1], x);
  for (std::int32_t r = N - 2; r >= 0; --r) {
    const double* row = T + At(r, LDT, 0);
    x = (B[r] - row[2] * x) / row[1];
    Numeric::Store(&B[r], x);
  }
  Numeric::Fence();
}

TAVRIL_EXPORT(36, "TMDECOMP", Routine, &TMDECOMP);
TAVRIL_EXPORT(37, "TMSOLVE", Routine, &TMSOLVE);
