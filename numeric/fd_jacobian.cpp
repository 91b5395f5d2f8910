// Forward-difference Jacobian of a system of equations.
#include "numeric/client_blocks.h"
#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Extended;

namespace {

// Relative step of the differences; held in single precision.
constexpr float kRelativeStep = 1e-7f;

// Puts the saved coordinate back when the column is done or abandoned.
// Restoring by subtracting the step again would round back to a neighbour
// of the caller's value in ties.
class SavedCoordinate {
 public:
  SavedCoordinate(double* slot) : slot_(slot), value_(*slot) {}
  ~SavedCoordinate() { *slot_ = value_; }
  SavedCoordinate(const SavedCoordinate&) = delete;
  SavedCoordinate& operator=(const SavedCoordinate&) = delete;
  double value() const { return value_; }

 private:
  double* slot_;
  double value_;
};

}  // namespace

extern "C" void FDJACOBIAN(double* X, double* F, double* J, NumericSystem Fn, std::int32_t LDJ,
                           std::int32_t N, NumericAllocate Allocate, NumericRelease Release) {
  if (N < 1 || N > Numeric::kMaxClientVector) return;
  Numeric::ClientBlocks<1> blocks(Allocate, Release);
  double* shifted = blocks.Take<double>(N);
  Fn(X, F, N);
  for (std::int32_t j = 0; j < N; ++j) {
    SavedCoordinate saved(&X[j]);
    const Extended xj = saved.value();
    // The step keeps the sign of X[j].
    const Extended h = Numeric::IsZero(xj) ? static_cast<Extended>(kRelativeStep)
                                           : static_cast<Extended>(kRelativeStep) * xj;
    Numeric::StoreFenced(&X[j], xj + h);
    Fn(X, shifted, N);
    for (std::int32_t i = 0; i < N; ++i) {
      Numeric::Store(&J[Numeric::At(i, LDJ, j)], (static_cast<Extended>(shifted[i]) - F[i]) / h);
    }
  }
  Numeric::Fence();
}

TAVRIL_EXPORT(39, "FDJACOBIAN", Routine, &FDJACOBIAN);
