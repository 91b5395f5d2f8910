// Filling and copying vectors: KFILLV, LFILLV, ZEROV, COPYV.
//
// The fills and copies move doubles with integer/SSE moves, never through
// the x87 unit, so every bit pattern (signalling NaNs included) is copied
// unchanged and without a trap. Only LFILLV computes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Extended;

extern "C" void KFILLV(double* V, double K, std::int32_t N) {
  for (std::int32_t i = 0; i < N; ++i) V[i] = K;
}

extern "C" void LFILLV(double* V, double Start, double Step, std::int32_t N) {
  if (N <= 0) return;
  // Repeated addition in extended precision: V[i] is the running sum, not
  // Start + i*Step.
  Extended s = Start;
  Numeric::Store(&V[0], s);
  for (std::int32_t i = 1; i < N; ++i) {
    s += Step;
    Numeric::Store(&V[i], s);
  }
  Numeric::Fence();
}

extern "C" void ZEROV(double* V, std::int32_t N) {
  if (N <= 0) return;
  std::memset(V, 0, static_cast<std::size_t>(N) * sizeof(double));
}

extern "C" void COPYV(double* Dest, const double* Source, std::int32_t N) {
  // Ascending element order is part of the contract: with Dest above an
  // overlapping Source the copy repeats the leading elements, as an
  // element-by-element copy does; memmove would not.
  for (std::int32_t i = 0; i < N; ++i) {
    std::uint64_t bits;
    std::memcpy(&bits, Source + i, sizeof bits);
    std::memcpy(Dest + i, &bits, sizeof bits);
  }
}

TAVRIL_EXPORT(1, "KFILLV", Routine, &KFILLV);
TAVRIL_EXPORT(2, "LFILLV", Routine, &LFILLV);
TAVRIL_EXPORT(3, "ZEROV", Routine, &ZEROV);
TAVRIL_EXPORT(4, "COPYV", Routine, &COPYV);
