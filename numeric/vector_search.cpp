// Index searches: MINVAL, MAXVAL, MINAVAL, MAXAVAL.
//
// The candidate starts at element 0 and is replaced, walking upwards, only
// by a strictly better element, so ties keep the lowest index. Comparisons
// are ordered: a NaN met in the walk raises invalid operation.
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Extended;

namespace {

// Index of the smallest (or largest) element, or of the element of smallest
// (or largest) absolute value; -1 for an empty vector.
template <bool Absolute, bool Smallest>
std::int32_t Search(const double* V, std::int32_t N) {
  if (N <= 0) return -1;
  auto key = [](double v) -> Extended {
    return Absolute ? Numeric::Abs(static_cast<Extended>(v)) : static_cast<Extended>(v);
  };
  std::int32_t best = 0;
  if (N == 1) return best;
  Extended candidate = key(V[0]);
  for (std::int32_t i = 1; i < N; ++i) {
    const Extended v = key(V[i]);
    if (Smallest ? Numeric::Less(v, candidate) : Numeric::Greater(v, candidate)) {
      candidate = v;
      best = i;
    }
  }
  return best;
}

}  // namespace

extern "C" std::int32_t MINVAL(const double* V, std::int32_t N) { return Search<false, true>(V, N); }
extern "C" std::int32_t MAXVAL(const double* V, std::int32_t N) { return Search<false, false>(V, N); }
extern "C" std::int32_t MINAVAL(const double* V, std::int32_t N) { return Search<true, true>(V, N); }
extern "C" std::int32_t MAXAVAL(const double* V, std::int32_t N) { return Search<true, false>(V, N); }

TAVRIL_EXPORT(13, "MINVAL", Routine, &MINVAL);
TAVRIL_EXPORT(14, "MAXVAL", Routine, &MAXVAL);
TAVRIL_EXPORT(15, "MINAVAL", Routine, &MINAVAL);
TAVRIL_EXPORT(16, "MAXAVAL", Routine, &MAXAVAL);
