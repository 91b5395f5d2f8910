// Damped Newton iteration for systems of nonlinear equations, with step
// limiting and step halving.
#include "numeric/client_blocks.h"
#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Extended;

namespace {

enum MonitorCode : std::int32_t {
  kStart = 0,
  kBeforeJacobian = 1,
  kAfterJacobian = 2,
  kFactorised = 3,
  kStartResidual = 4,
  kTrialResidual = 5,
};

class Progress {
 public:
  Progress(NumericMonitor fn, std::int32_t trace) : fn_(trace > 0 ? fn : nullptr) {}
  void Report(std::int32_t code, Extended value) {
    if (!fn_) return;
    const double v = static_cast<double>(value);
    Numeric::Fence();
    fn_(code, v);
  }

 private:
  NumericMonitor fn_;
};

Extended SumOfSquares(const double* f, std::int32_t n) {
  Extended s = 0;
  for (std::int32_t i = 0; i < n; ++i) s += static_cast<Extended>(f[i]) * f[i];
  return s;
}

// xt := xc - lambda * d
void TrialPoint(double* xt, const double* xc, Extended lambda, const double* d, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) Numeric::Store(&xt[i], xc[i] - lambda * d[i]);
  Numeric::Fence();
}

bool SamePoint(const double* a, const double* b, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    if (!Numeric::Equal(a[i], b[i])) return false;
  }
  return true;
}

void Copy(double* dst, const double* src, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) dst[i] = src[i];
}

}  // namespace

extern "C" void NEWTON(double* X, double* J, NumericSystem F, NumericJacobian Jac, std::int32_t N,
                       std::int32_t MaxIter, std::int32_t LDJ, std::int32_t* Iter, double MaxStep,
                       double Tol, std::int32_t /*Reserved*/, std::int32_t Trace,
                       NumericAllocate Allocate, NumericRelease Release, NumericMonitor Monitor) {
  *Iter = 0;
  // Without equations there is no residual to scale.
  if (N < 1 || N > Numeric::kMaxClientVector) return;
  Progress monitor(Monitor, Trace);
  Numeric::ClientBlocks<7> blocks(Allocate, Release);
  double* xc = blocks.Take<double>(N);
  double* fc = blocks.Take<double>(N);
  double* xt = blocks.Take<double>(N);
  double* ft = blocks.Take<double>(N);
  double* delta = blocks.Take<double>(N);
  double* dir = blocks.Take<double>(N);
  std::int32_t* pivots = blocks.Take<std::int32_t>(N);
  const Extended n = N;
  const Extended maxStep = Numeric::Abs(MaxStep);
  Extended lambda = 1;
  monitor.Report(kStart, 0);

  Copy(xc, X, N);
  F(xc, fc, N);
  Extended phi = SumOfSquares(fc, N);
  monitor.Report(kStartResidual, Numeric::SquareRoot(phi) / n);

  while (Numeric::Greater(Numeric::SquareRoot(phi) / n, Tol) && *Iter < MaxIter) {
    monitor.Report(kBeforeJacobian, 0);
    if (Jac) {
      Jac(xc, fc, J, LDJ, N);
    } else {
      FDJACOBIAN(xc, fc, J, F, LDJ, N, Allocate, Release);
    }
    monitor.Report(kAfterJacobian, 0);
    std::int32_t info = 0;
    DECOMP(J, pivots, N, LDJ, &info);
    if (info != 0) {
      // Singular Jacobian: give up and leave the caller's starting point.
      *Iter = MaxIter;
      return;
    }
    ++*Iter;
    monitor.Report(kFactorised, *Iter);
    Copy(dir, fc, N);
    SOLVE(J, dir, pivots, N, LDJ);

    // Full step, shortened to MaxStep in its largest component.
    TrialPoint(xt, xc, lambda, dir, N);
    for (std::int32_t i = 0; i < N; ++i) {
      Numeric::Store(&delta[i], static_cast<Extended>(xt[i]) - xc[i]);
    }
    Numeric::Fence();
    const Extended t = Numeric::Abs(delta[MAXAVAL(delta, N)]);
    if (Numeric::Greater(t, maxStep)) {
      lambda = lambda * Numeric::Abs(MaxStep / t);
      TrialPoint(xt, xc, lambda, dir, N);
    }
    F(xt, ft, N);
    Extended phiTrial = SumOfSquares(ft, N);
    monitor.Report(kTrialResidual, Numeric::SquareRoot(phiTrial) / n);

    // Halve the step until the residual does not grow. Once the step no
    // longer moves the point (lambda underflowed, or lambda*D is below the
    // rounding of xc) halving cannot help: the residual at xc itself is
    // taken, which also ends the loop for a function whose values at one
    // point differ between calls.
    while (Numeric::Greater(phiTrial, phi) && !SamePoint(xt, xc, N)) {
      lambda = lambda / 2;
      TrialPoint(xt, xc, lambda, dir, N);
      F(xt, ft, N);
      phiTrial = SumOfSquares(ft, N);
      monitor.Report(kTrialResidual, Numeric::SquareRoot(phiTrial) / n);
    }

    phi = phiTrial;
    Copy(xc, xt, N);
    Copy(fc, ft, N);
    if (Numeric::Less(lambda, 1)) {
      lambda = 2 * lambda;
      if (Numeric::Greater(lambda, 1)) lambda = 1;
    }
  }
  Copy(X, xc, N);
}

TAVRIL_EXPORT(38, "NEWTON", Routine, &NEWTON);
