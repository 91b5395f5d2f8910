// links: tavril_numeric lapack blas
// Dense linear algebra of the numeric library next to the reference
// LAPACK/BLAS in the same run: LU factorisation and solve (DECOMP + SOLVE
// vs dgetrf + dgetrs), inversion (INVMATR vs dgetrf + dgetri) and the matrix
// product (MXM vs dgemm) at n = 100, 500 and 1000. Our routines accumulate
// in extended precision on the x87 unit; the reference ones work in double.
// After the runs a table gives each pair's time ratio (ours / reference;
// below 1 means faster).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numeric/numeric.h"
#include "runtime/fpu_control.h"

#include "tests/support/reference_lapack.h"
#include "side_by_side.h"

namespace {

// A random, well-conditioned n x n matrix: the identity plus uniform noise
// of size 1/(2 sqrt(n)). Its eigenvalues lie in a small disc around 1, so
// the determinant stays far inside the range of a double (INVMATR stores it
// as one, and a determinant beyond that range is an overflow).
std::vector<double> Matrix(int n, unsigned seed) {
  std::mt19937_64 rng(seed);
  const double scale = 0.5 / std::sqrt(double(n));
  std::uniform_real_distribution<double> u(-scale, scale);
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (double& x : a) x = u(rng);
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i) * n + i] += 1;
  return a;
}

void SetFlops(benchmark::State& state, double flops) {
  state.counters["GFLOPS"] = benchmark::Counter(flops * state.iterations() * 1e-9, benchmark::Counter::kIsRate);
}

void OursDecompSolve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a0 = Matrix(n, 1), b0 = Matrix(1, 2);
  std::vector<double> a, b(n, 1.0);
  std::vector<std::int32_t> pivots(n);
  for (auto _ : state) {
    a = a0;
    std::fill(b.begin(), b.end(), 1.0);
    std::int32_t info;
    DECOMP(a.data(), pivots.data(), n, n, &info);
    SOLVE(a.data(), b.data(), pivots.data(), n, n);
    benchmark::DoNotOptimize(b.data());
  }
  SetFlops(state, 2.0 / 3 * n * n * n + 2.0 * n * n);
}

void LapackDecompSolve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a0 = Matrix(n, 1);
  std::vector<double> a, b(n, 1.0);
  std::vector<int> ipiv(n);
  const int one = 1;
  for (auto _ : state) {
    a = a0;
    std::fill(b.begin(), b.end(), 1.0);
    int info;
    dgetrf_(&n, &n, a.data(), &n, ipiv.data(), &info);
    dgetrs_("T", &n, &one, a.data(), &n, ipiv.data(), b.data(), &n, &info, 1);
    benchmark::DoNotOptimize(b.data());
  }
  SetFlops(state, 2.0 / 3 * n * n * n + 2.0 * n * n);
}

void OursInverse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a0 = Matrix(n, 3);
  std::vector<double> a;
  std::vector<std::int32_t> work(n);
  for (auto _ : state) {
    a = a0;
    double det;
    INVMATR(a.data(), n, n, work.data(), &det);
    benchmark::DoNotOptimize(a.data());
  }
  SetFlops(state, 2.0 * n * n * n);
}

void LapackInverse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a0 = Matrix(n, 3);
  std::vector<double> a;
  std::vector<int> ipiv(n);
  int lwork = 64 * n;
  std::vector<double> work(lwork);
  for (auto _ : state) {
    a = a0;
    int info;
    dgetrf_(&n, &n, a.data(), &n, ipiv.data(), &info);
    dgetri_(&n, a.data(), &n, ipiv.data(), work.data(), &lwork, &info);
    benchmark::DoNotOptimize(a.data());
  }
  SetFlops(state, 2.0 * n * n * n);
}

void OursProduct(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a = Matrix(n, 4), b = Matrix(n, 5);
  std::vector<double> c(static_cast<std::size_t>(n) * n);
  for (auto _ : state) {
    MXM(c.data(), a.data(), b.data(), n, n, n, n, n, n);
    benchmark::DoNotOptimize(c.data());
  }
  SetFlops(state, 2.0 * n * n * n);
}

void BlasProduct(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> a = Matrix(n, 4), b = Matrix(n, 5);
  std::vector<double> c(static_cast<std::size_t>(n) * n);
  const double one = 1, zero = 0;
  for (auto _ : state) {
    dgemm_("N", "N", &n, &n, &n, &one, b.data(), &n, a.data(), &n, &zero, c.data(), &n, 1, 1);
    benchmark::DoNotOptimize(c.data());
  }
  SetFlops(state, 2.0 * n * n * n);
}

#define SIZES ->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0)
BENCHMARK(OursDecompSolve) SIZES;
BENCHMARK(LapackDecompSolve) SIZES;
BENCHMARK(OursInverse) SIZES;
BENCHMARK(LapackInverse) SIZES;
BENCHMARK(OursProduct) SIZES;
BENCHMARK(BlasProduct) SIZES;

}  // namespace

int main(int argc, char** argv) {
  // The runtime's control word: extended precision, faults trap.
  System::ResetCoprocessor();
  benchmark::Initialize(&argc, argv);
  BenchSupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintPairRatios("DECOMP+SOLVE / dgetrf+dgetrs", "OursDecompSolve", "LapackDecompSolve", "n");
  reporter.PrintPairRatios("INVMATR / dgetrf+dgetri", "OursInverse", "LapackInverse", "n");
  reporter.PrintPairRatios("MXM / dgemm", "OursProduct", "BlasProduct", "n");
  benchmark::Shutdown();
  return 0;
}
