// links: tavril_numeric fftw3l
//
// The transform, polynomial and integration routines next to what a user
// would pick instead, in one run, with the ratios printed at the end:
//  - FFTC against FFTW's long-double build (the like-for-like comparator:
//    both compute in the x87 extended format), N = 2^10 .. 2^20; each
//    iteration is a forward and an inverse transform plus one scaling pass
//    by 1/N on both sides, so the data stay bounded;
//  - FFT2D against FFTW's long-double 2-D plan;
//  - POLY87 against a plain Horner loop on doubles;
//  - ROMBERG against a straightforward Romberg loop on doubles with the same
//    16385 evaluations (tolerance 0 runs the full table).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numeric/numeric.h"
#include "runtime/fpu_control.h"
#include "side_by_side.h"

namespace {

std::vector<NumericComplex> RandomSignal(std::size_t n) {
  std::mt19937_64 gen(42);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<NumericComplex> s(n);
  for (NumericComplex& v : s) v = {u(gen), u(gen)};
  return s;
}

// ---- FFT ------------------------------------------------------------------

void BM_FFTC(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  std::vector<NumericComplex> data = RandomSignal(std::size_t{1} << m);
  for (auto _ : state) {
    FFTC(data.data(), m, 1);  // forward, scaled by 1/N
    FFTC(data.data(), m, 0);  // inverse
    benchmark::DoNotOptimize(data.data());
  }
  state.SetItemsProcessed(state.iterations() * 2 * (int64_t{1} << m));
}

void BM_FFTW_long_double(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const int n = 1 << m;
  fftwl_complex* data = fftwl_alloc_complex(n);
  fftwl_plan forward = fftwl_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_MEASURE);
  fftwl_plan inverse = fftwl_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_MEASURE);
  const std::vector<NumericComplex> init = RandomSignal(n);
  for (int i = 0; i < n; ++i) {
    data[i][0] = init[i].re;
    data[i][1] = init[i].im;
  }
  const long double scale = 1.0L / n;
  for (auto _ : state) {
    fftwl_execute(forward);
    for (int i = 0; i < n; ++i) {
      data[i][0] *= scale;
      data[i][1] *= scale;
    }
    fftwl_execute(inverse);
    benchmark::DoNotOptimize(data);
  }
  state.SetItemsProcessed(state.iterations() * 2 * int64_t{n});
  fftwl_destroy_plan(forward);
  fftwl_destroy_plan(inverse);
  fftwl_free(data);
}

void BM_FFT2D(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const int n = 1 << m;
  std::vector<NumericComplex> data = RandomSignal(std::size_t(n) * n);
  std::vector<NumericComplex> work(n);
  for (auto _ : state) {
    FFT2D(data.data(), work.data(), m, m, n, 1);
    FFT2D(data.data(), work.data(), m, m, n, 0);
    benchmark::DoNotOptimize(data.data());
  }
}

void BM_FFTW_2D_long_double(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const int n = 1 << m;
  fftwl_complex* data = fftwl_alloc_complex(std::size_t(n) * n);
  fftwl_plan forward = fftwl_plan_dft_2d(n, n, data, data, FFTW_FORWARD, FFTW_MEASURE);
  fftwl_plan inverse = fftwl_plan_dft_2d(n, n, data, data, FFTW_BACKWARD, FFTW_MEASURE);
  const std::vector<NumericComplex> init = RandomSignal(std::size_t(n) * n);
  for (std::size_t i = 0; i < init.size(); ++i) {
    data[i][0] = init[i].re;
    data[i][1] = init[i].im;
  }
  const long double scale = 1.0L / (static_cast<long double>(n) * n);
  for (auto _ : state) {
    fftwl_execute(forward);
    for (std::size_t i = 0; i < init.size(); ++i) {
      data[i][0] *= scale;
      data[i][1] *= scale;
    }
    fftwl_execute(inverse);
    benchmark::DoNotOptimize(data);
  }
  fftwl_destroy_plan(forward);
  fftwl_destroy_plan(inverse);
  fftwl_free(data);
}

// ---- Polynomials ----------------------------------------------------------

std::vector<double> Coefficients(int degree) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> c(degree + 1);
  for (double& v : c) v = u(gen);
  return c;
}

void BM_POLY87(benchmark::State& state) {
  const int degree = static_cast<int>(state.range(0));
  const std::vector<double> c = Coefficients(degree);
  double x = 0.9;
  for (auto _ : state) {
    benchmark::DoNotOptimize(POLY87(c.data(), x, degree));
    benchmark::ClobberMemory();
  }
}

void BM_HornerDouble(benchmark::State& state) {
  const int degree = static_cast<int>(state.range(0));
  const std::vector<double> c = Coefficients(degree);
  double x = 0.9;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    double p = c[degree];
    for (int k = degree - 1; k >= 0; --k) p = p * x + c[k];
    benchmark::DoNotOptimize(p);
  }
}

// ---- Romberg --------------------------------------------------------------

// The same double arithmetic on both sides; ROMBERG's integrand hands its
// value back in the extended format.
long double Integrand(double x) { return 1 / (1 + x * x); }
double IntegrandDouble(double x) { return 1 / (1 + x * x); }

void BM_ROMBERG(benchmark::State& state) {
  std::int32_t error = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ROMBERG(0, 1, 0, &error, Integrand));
  }
  state.SetItemsProcessed(state.iterations() * 16385);
}

// A textbook Romberg loop on doubles: 15 rows, the same evaluations.
double RombergDouble(double (*f)(double), double a, double b) {
  double t[15][15];
  double h = b - a;
  t[0][0] = h * (f(a) + f(b)) / 2;
  long n = 1;
  for (int m = 1; m < 15; ++m) {
    h /= 2;
    double sum = 0;
    for (long i = 1; i <= n; ++i) sum += f(a + (2 * i - 1) * h);
    n *= 2;
    t[m][0] = t[m - 1][0] / 2 + h * sum;
    double power = 4;
    for (int j = 1; j <= m; ++j, power *= 4) t[m][j] = t[m][j - 1] + (t[m][j - 1] - t[m - 1][j - 1]) / (power - 1);
  }
  return t[14][14];
}

void BM_RombergDouble(benchmark::State& state) {
  double (*volatile f)(double) = IntegrandDouble;  // an opaque call, as ROMBERG makes
  for (auto _ : state) benchmark::DoNotOptimize(RombergDouble(f, 0, 1));
  state.SetItemsProcessed(state.iterations() * 16385);
}

BENCHMARK(BM_FFTC)->DenseRange(10, 20, 2)->Arg(11)->Arg(13)->Arg(15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFTW_long_double)->DenseRange(10, 20, 2)->Arg(11)->Arg(13)->Arg(15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFT2D)->Arg(6)->Arg(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFTW_2D_long_double)->Arg(6)->Arg(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_POLY87)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(BM_HornerDouble)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(BM_ROMBERG)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RombergDouble)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The runtime's control word, as in a client program.
  System::ResetCoprocessor();
  benchmark::Initialize(&argc, argv);
  BenchSupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintPairRatios("FFTC vs FFTW long double (forward + inverse + 1/N scaling)", "BM_FFTC",
                       "BM_FFTW_long_double", "log2 N");
  reporter.PrintPairRatios("FFT2D vs FFTW long double 2-D (N x N, forward + inverse)", "BM_FFT2D",
                       "BM_FFTW_2D_long_double", "log2 N");
  reporter.PrintPairRatios("POLY87 vs Horner on doubles", "BM_POLY87", "BM_HornerDouble", "degree");
  reporter.PrintPairRatios("ROMBERG vs Romberg on doubles (16385 evaluations)", "BM_ROMBERG",
                       "BM_RombergDouble", "-");
  benchmark::Shutdown();
  return 0;
}
