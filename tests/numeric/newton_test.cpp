// Newton's method for nonlinear systems (NEWTON) and the forward-difference
// Jacobian (FDJACOBIAN): convergence, step control, the monitor, the
// client's work space and termination.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <map>
#include <vector>

#include "numeric/numeric.h"
#include "runtime/fpu_control.h"
#include "support/fp_trap.h"

namespace {

// Thrown by the test callbacks once they have been called too often, so a
// method that does not terminate fails the test instead of hanging CI.
struct CallLimitReached {};
struct CallbackFailed {};

struct Record {
  int calls = 0;
  int limit = 100000;
  int failAt = 0;  // throw CallbackFailed on this call (0: never)
  int allocations = 0;
  std::map<void*, std::int32_t> live;
  std::vector<std::int32_t> sizes;
  std::vector<std::int32_t> codes;
  std::vector<double> values;
};
Record rec;

void Count() {
  ++rec.calls;
  if (rec.failAt != 0 && rec.calls == rec.failAt) throw CallbackFailed{};
  if (rec.calls > rec.limit) throw CallLimitReached{};
}

void* Allocate(std::int32_t size) {
  void* p = std::malloc(static_cast<std::size_t>(size));
  ++rec.allocations;
  rec.sizes.push_back(size);
  rec.live[p] = size;
  return p;
}
void Release(void* p) {
  EXPECT_EQ(rec.live.erase(p), 1u) << "released a block that was not handed out";
  std::free(p);
}
void Monitor(std::int32_t code, double value) {
  rec.codes.push_back(code);
  rec.values.push_back(value);
}

// x^2 - 2
void SquareMinusTwo(double* x, double* f, std::int32_t) {
  Count();
  f[0] = static_cast<double>(static_cast<long double>(x[0]) * x[0] - 2);
}
// x0 + x1 - 3, x0 x1 - 2: solutions (1, 2) and (2, 1)
void SumAndProduct(double* x, double* f, std::int32_t) {
  Count();
  f[0] = x[0] + x[1] - 3;
  f[1] = x[0] * x[1] - 2;
}
void SumAndProductJacobian(double* x, double*, double* j, std::int32_t ldj, std::int32_t) {
  j[0] = 1;
  j[1] = 1;
  j[ldj] = x[1];
  j[ldj + 1] = x[0];
}
// x0^2 + x1 - 3, x1^2 + x2 - 7, x2^2 + x0 - 10: a solution at (1, 2, 3)
void Cyclic(double* x, double* f, std::int32_t) {
  Count();
  f[0] = x[0] * x[0] + x[1] - 3;
  f[1] = x[1] * x[1] + x[2] - 7;
  f[2] = x[2] * x[2] + x[0] - 10;
}
void ZeroJacobian(double*, double*, double* j, std::int32_t ldj, std::int32_t n) {
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) j[r * ldj + c] = 0;
}
// x - 100 with derivative 1
void Shifted(double* x, double* f, std::int32_t) {
  Count();
  f[0] = x[0] - 100;
}
void UnitJacobian(double*, double*, double* j, std::int32_t, std::int32_t) { j[0] = 1; }
// x0^2 + x1, x0 x1
void Quadratic(double* x, double* f, std::int32_t) {
  Count();
  f[0] = x[0] * x[0] + x[1];
  f[1] = x[0] * x[1];
}
// Its value at a point rises with every call: the residual at a trial point
// always exceeds the one stored for the current point.
void Drifting(double* x, double* f, std::int32_t) {
  Count();
  f[0] = (x[0] - 1) + rec.calls * 1e-3;
}
// The example that moved X by one unit in the last place when the
// difference step was undone by subtraction: the residual then never fell
// and the step halving never ended.
const double kTieX = std::bit_cast<double>(0x40031e5b41315f5dULL);  // 0x1.31e5b41315f5dp+1
void NearlyLinear(double* x, double* f, std::int32_t) {
  Count();
  f[0] = static_cast<double>((static_cast<long double>(x[0]) - kTieX) + 1e-30L);
}
void Identity(double* x, double* f, std::int32_t n) {
  Count();
  for (int i = 0; i < n; ++i) f[i] = x[i];
}

class NewtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestSupport::RunningUnderValgrind()) GTEST_SKIP() << "needs the x87 extended format and traps";
    rec = Record{};
  }
  void TearDown() override {
    EXPECT_TRUE(rec.live.empty()) << rec.live.size() << " blocks not released";
    for (auto& [p, size] : rec.live) std::free(p);
  }
  TestSupport::FpuTrapScope fpu_;
};

TEST_F(NewtonTest, SquareRootOfTwoByFiniteDifferences) {
  double x = 1;
  double j = 0;
  std::int32_t iter = -1;
  NEWTON(&x, &j, SquareMinusTwo, nullptr, 1, 20, 1, &iter, 10, 1e-12, 0, 1, Allocate, Release, Monitor);
  EXPECT_LE(std::fabs(static_cast<long double>(x) * x - 2), 1e-12L);
  EXPECT_EQ(x, 1.4142135623730951);
  EXPECT_EQ(iter, 5);
  EXPECT_EQ(rec.calls, 16);  // start, 5 x (Jacobian 2 + trial 1)
  // Six work vectors of N doubles, the pivots, and one difference vector
  // per Jacobian.
  EXPECT_EQ(rec.allocations, 7 + 5);
  // The monitor: start, start residual, then per iteration the Jacobian
  // brackets, the factorisation with the iteration number and the trial.
  ASSERT_GE(rec.codes.size(), 2u);
  EXPECT_EQ(rec.codes[0], 0);
  EXPECT_EQ(rec.codes[1], 4);
  EXPECT_EQ(rec.values[1], 1.0);  // |1 - 2| / 1
  const std::vector<std::int32_t> iteration = {1, 2, 3, 5};
  for (int k = 0; k < 5; ++k) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(rec.codes[2 + 4 * k + c], iteration[c]) << "iteration " << k + 1;
    EXPECT_EQ(rec.values[2 + 4 * k + 2], k + 1.0);
  }
  EXPECT_EQ(rec.codes.size(), 2u + 5 * 4);
}

TEST_F(NewtonTest, SystemsWithKnownSolutions) {
  struct Case {
    const char* name;
    NumericSystem f;
    NumericJacobian jac;
    std::vector<double> start, solution;
  };
  const Case cases[] = {
      {"sum and product, analytic", SumAndProduct, SumAndProductJacobian, {0.5, 3}, {1, 2}},
      {"sum and product, differences", SumAndProduct, nullptr, {2.5, 0.25}, {2, 1}},
      {"cyclic squares, differences", Cyclic, nullptr, {1.5, 1.5, 2.5}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t n = static_cast<std::int32_t>(c.start.size());
    std::vector<double> x = c.start;
    std::vector<double> j(n * 4, -7.0);  // leading dimension 4
    std::int32_t iter = -1;
    NEWTON(x.data(), j.data(), c.f, c.jac, n, 50, 4, &iter, 10, 1e-14, 0, 0, Allocate, Release, Monitor);
    EXPECT_GT(iter, 0);
    EXPECT_LT(iter, 50);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], c.solution[i], 1e-12) << i;
    for (int r = 0; r < n; ++r) EXPECT_EQ(j[r * 4 + 3], -7.0) << "padding of row " << r;
  }
  EXPECT_TRUE(rec.codes.empty()) << "Trace 0 calls no monitor";
}

TEST_F(NewtonTest, SingularJacobianKeepsTheStartingPoint) {
  double x[2] = {0.5, 3};
  double j[4];
  std::int32_t iter = -1;
  NEWTON(x, j, SumAndProduct, ZeroJacobian, 2, 9, 2, &iter, 10, 1e-12, 0, 1, Allocate, Release, Monitor);
  EXPECT_EQ(iter, 9);
  EXPECT_EQ(x[0], 0.5);
  EXPECT_EQ(x[1], 3.0);
  EXPECT_EQ(rec.codes, (std::vector<std::int32_t>{0, 4, 1, 2}));
  EXPECT_EQ(rec.allocations, 7);
  EXPECT_EQ(rec.sizes, (std::vector<std::int32_t>{16, 16, 16, 16, 16, 16, 8}));
}

TEST_F(NewtonTest, StepsAreLimitedToMaxStep) {
  // The full Newton step from 0 to 100 is cut to 1, and each following
  // step is cut to 1 again.
  for (std::int32_t maxIter : {1, 3}) {
    double x = 0, j = 0;
    std::int32_t iter = -1;
    NEWTON(&x, &j, Shifted, UnitJacobian, 1, maxIter, 1, &iter, -1.0, 1e-12, 0, 0, Allocate, Release, nullptr);
    EXPECT_EQ(iter, maxIter);
    EXPECT_NEAR(x, maxIter, 1e-13);
  }
}

TEST_F(NewtonTest, StepHalvingEndsWhenThePointNoLongerMoves) {
  struct Case {
    const char* name;
    NumericSystem f;
    double start;
    double tol;
  };
  const Case cases[] = {
      {"residual rising with every call", Drifting, 0.5, 0},
      {"difference step in a rounding tie", NearlyLinear, kTieX, 0},
  };
  for (const Case& c : cases) {
    rec.calls = 0;
    rec.limit = 20000;
    double x = c.start, j = 0;
    std::int32_t iter = -1;
    EXPECT_NO_THROW(NEWTON(&x, &j, c.f, nullptr, 1, 5, 1, &iter, 10, c.tol, 0, 0, Allocate, Release, nullptr))
        << c.name;
    EXPECT_EQ(iter, 5) << c.name;
  }
}

TEST_F(NewtonTest, NoEquationsDoesNothing) {
  std::int32_t iter = 77;
  NEWTON(nullptr, nullptr, Identity, nullptr, 0, 10, 1, &iter, 1, 1e-9, 0, 1, Allocate, Release, Monitor);
  EXPECT_EQ(iter, 0);
  iter = 77;
  NEWTON(nullptr, nullptr, Identity, nullptr, -3, 10, 1, &iter, 1, 1e-9, 0, 1, Allocate, Release, Monitor);
  EXPECT_EQ(iter, 0);
  EXPECT_EQ(rec.calls, 0);
  EXPECT_EQ(rec.allocations, 0);
  EXPECT_TRUE(rec.codes.empty());
}

TEST_F(NewtonTest, ARaisingCallbackGetsTheWorkSpaceReleased) {
  // The third call is the first one inside the difference Jacobian.
  for (int failAt : {1, 2, 3, 6}) {
    rec = Record{};
    rec.failAt = failAt;
    double x[2] = {0.5, 3};
    double j[4];
    std::int32_t iter = -1;
    EXPECT_THROW(NEWTON(x, j, SumAndProduct, nullptr, 2, 10, 2, &iter, 10, 1e-12, 0, 0, Allocate, Release, nullptr),
                 CallbackFailed)
        << "failing call " << failAt;
    EXPECT_TRUE(rec.live.empty()) << "failing call " << failAt;
    EXPECT_EQ(x[0], 0.5);
    EXPECT_EQ(x[1], 3.0);
  }
}

TEST_F(NewtonTest, DifferenceJacobian) {
  double x[2] = {1, 2};
  double f[2];
  double j[6] = {-7, -7, -7, -7, -7, -7};  // leading dimension 3
  FDJACOBIAN(x, f, j, Quadratic, 3, 2, Allocate, Release);
  EXPECT_EQ(f[0], 3.0);
  EXPECT_EQ(f[1], 2.0);
  const double want[2][2] = {{2, 1}, {2, 1}};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) EXPECT_NEAR(j[r * 3 + c], want[r][c], 1e-6) << r << "," << c;
    EXPECT_EQ(j[r * 3 + 2], -7.0);
  }
  EXPECT_EQ(rec.calls, 3);
  EXPECT_EQ(rec.sizes, (std::vector<std::int32_t>{16}));
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(x[1], 2.0);
}

TEST_F(NewtonTest, DifferenceJacobianGivesBackTheExactCoordinates) {
  // Undoing the step by subtraction rounds kTieX to its neighbour.
  double x[3] = {kTieX, 0, -kTieX};
  double f[3], j[9];
  FDJACOBIAN(x, f, j, Identity, 3, 3, Allocate, Release);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(x[0]), std::bit_cast<std::uint64_t>(kTieX));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(x[1]), 0u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(x[2]), std::bit_cast<std::uint64_t>(-kTieX));
  // At 0 the step is 1e-7 (as a float); the identity's derivative is 1.
  EXPECT_EQ(j[4], 1.0);
}

TEST_F(NewtonTest, DifferenceJacobianOfNothingDoesNothing) {
  FDJACOBIAN(nullptr, nullptr, nullptr, Identity, 1, 0, Allocate, Release);
  EXPECT_EQ(rec.calls, 0);
  EXPECT_EQ(rec.allocations, 0);
}

// An arithmetic trap that arrives as a C++ exception (as the runtime
// delivers it) unwinds through the routines.
struct TrapRaised {
  int code;
};
void ThrowingTrapHandler(int, siginfo_t* info, void*) { throw TrapRaised{info->si_code}; }

class ThrowingTraps {
 public:
  ThrowingTraps() {
    struct sigaction sa {};
    sa.sa_sigaction = ThrowingTrapHandler;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGFPE, &sa, &old_);
    System::ResetCoprocessor();
  }
  ~ThrowingTraps() {
    System::ResetCoprocessor();
    sigaction(SIGFPE, &old_, nullptr);
  }

 private:
  struct sigaction old_ {};
};

TEST_F(NewtonTest, ATrapGetsTheWorkSpaceReleasedAndTheCoordinateKept) {
#if defined(__clang__)
  // clang accepts -fnon-call-exceptions but does not implement it: an
  // exception thrown at a trapping instruction finds no handler entry and
  // ends in std::terminate.
  GTEST_SKIP() << "unwinding from a trap needs g++'s -fnon-call-exceptions";
#endif
  // x + 1e-7 x does not fit a double at DBL_MAX: the store traps.
  {
    ThrowingTraps traps;
    double x[2] = {1, DBL_MAX};
    double f[2], j[4];
    int code = 0;
    try {
      FDJACOBIAN(x, f, j, Identity, 2, 2, Allocate, Release);
    } catch (const TrapRaised& t) {
      code = t.code;
    }
    System::ResetCoprocessor();
    EXPECT_EQ(code, FPE_FLTOVF);
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(x[1], DBL_MAX);
    EXPECT_TRUE(rec.live.empty());
    EXPECT_EQ(rec.allocations, 1);

    rec = Record{};
    double y = DBL_MAX, jy = 0;
    std::int32_t iter = -1;
    code = 0;
    try {
      NEWTON(&y, &jy, Identity, nullptr, 1, 10, 1, &iter, 10, 1e-12, 0, 0, Allocate, Release, nullptr);
    } catch (const TrapRaised& t) {
      code = t.code;
    }
    System::ResetCoprocessor();
    EXPECT_EQ(code, FPE_FLTOVF);
    EXPECT_EQ(y, DBL_MAX);
    EXPECT_EQ(rec.allocations, 8);
  }
}

}  // namespace
