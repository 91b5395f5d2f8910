// Steps of an ordinary differential equation y' = f(x, y): one classical
// Runge-Kutta step, and Hamming's predictor-corrector method over a grid.
#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Extended;

namespace {

// f(x, y) with both arguments rounded to double; a trap pending from the
// last store fires before the client code runs.
inline Extended Slope(NumericDerivative f, Extended x, Extended y) {
  const double xd = static_cast<double>(x);
  const double yd = static_cast<double>(y);
  Numeric::Fence();
  return f(xd, yd);
}

Extended RungeKuttaStep(Extended y, Extended x, Extended h, NumericDerivative f) {
  const Extended k1 = Slope(f, x, y);
  const Extended k2 = Slope(f, x + h / 2, y + h * k1 / 2);
  const Extended k3 = Slope(f, x + h / 2, y + h * k2 / 2);
  const Extended k4 = Slope(f, x + h, y + h * k3);
  return y + h * (k1 + 2 * (k2 + k3) + k4) / 6;
}

}  // namespace

extern "C" long double RK4STEP(double Y, double X, double H, NumericDerivative F) {
  return RungeKuttaStep(Y, X, H, F);
}

// Three Runge-Kutta steps start the method; from then on Milne's predictor
// and Hamming's corrector, each point from the four before it. The grid
// points x_i = X0 + i*H are computed afresh for each i, so that no error
// accumulates along the grid.
extern "C" void HAMMDE(std::int32_t N, double* Y, double Y0, double X0, double H,
                       NumericDerivative F) {
  if (N < 0) return;
  const Extended x0 = X0;
  const Extended h = H;
  auto grid = [&](std::int32_t i) -> double { return static_cast<double>(x0 + i * h); };
  Y[0] = Y0;
  // Slopes at the three latest points, f3 the latest.
  Extended f1 = 0, f2 = 0, f3 = 0;
  for (std::int32_t i = 1; i <= 3 && i <= N; ++i) {
    Numeric::Store(&Y[i], RungeKuttaStep(Y[i - 1], grid(i - 1), h, F));
    f1 = f2;
    f2 = f3;
    f3 = Slope(F, grid(i), Y[i]);
  }
  for (std::int32_t i = 4; i <= N; ++i) {
    const Extended xi = grid(i);
    Numeric::Store(&Y[i], Y[i - 4] + 4 * h * (2 * f3 - f2 + 2 * f1) / 3);
    const Extended p = Slope(F, xi, Y[i]);
    Numeric::Store(&Y[i], (9 * static_cast<Extended>(Y[i - 1]) - Y[i - 3] + 3 * h * (p + 2 * f3 - f2)) / 8);
    f1 = f2;
    f2 = f3;
    f3 = Slope(F, xi, Y[i]);
  }
  Numeric::Fence();
}

TAVRIL_EXPORT(45, "HAMMDE", Routine, &HAMMDE);
TAVRIL_EXPORT(46, "RK4STEP", Routine, &RK4STEP);
