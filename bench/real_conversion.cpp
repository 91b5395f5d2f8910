// links: tavril_runtime
// 80-bit reals to and from decimal text: the runtime's conversions next to
// glibc's snprintf("%.*Le") and strtold for the same number of significant
// digits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "runtime/real_format.h"
#include "runtime/real_parse.h"
#include "runtime/short_string.h"
#include "side_by_side.h"

namespace {

// Values with decimal exponents spread over -range..range.
const std::vector<long double>& Values(int range) {
  // Two caches keyed by range: any range below 1000 shares `moderate` and any other range shares
  // `full`, so each is filled once, by whichever range asks first. The seed is the range, so runs
  // repeat the same values.
  static std::vector<long double> moderate, full;
  std::vector<long double>& v = range < 1000 ? moderate : full;
  if (v.empty()) {
    std::mt19937_64 rng(range);
    for (int i = 0; i < 4096; ++i) {
      // The top 53 bits of a random word times 2^-53 give a fraction in [0, 1), so the mantissa
      // lies in [1, 2).
      long double mantissa = 1.0L + static_cast<long double>(rng() >> 11) * 0x1p-53L;
      // For range 20, rng() % 41 - 20 yields an exponent from -20 to 20; for range 4900, 10^±4900
      // still fits the 80-bit range.
      int e = static_cast<int>(rng() % (2 * range + 1)) - range;
      v.push_back((rng() & 1 ? -1 : 1) * mantissa * std::pow(10.0L, static_cast<long double>(e)));
    }
  }
  return v;
}

// Texts with `digits` significant digits, as each side writes them.
std::vector<std::string> Texts(int range, int digits) {
  std::vector<std::string> texts;
  char buffer[64];
  for (long double x : Values(range)) {
    // Both parsers get text from this same snprintf, so they read identical input; 18 digits with
    // a four-digit exponent take about 26 characters of the 64.
    std::snprintf(buffer, sizeof buffer, "%.*Le", digits - 1, x);
    texts.emplace_back(buffer);
  }
  return texts;
}

void Format_ours(benchmark::State& state) {
  const auto& values = Values(static_cast<int>(state.range(0)));
  const int digits = static_cast<int>(state.range(1));
  System::ShortString<255> s;
  std::size_t i = 0;
  for (auto _ : state) {
    // Width digits + 8 with no decimals asks for `digits` significant digits.
    System::RealToShort(values[i++ & 4095], digits + 8, -1, s.Raw(), 255);
    benchmark::DoNotOptimize(s.bytes);
  }
}

void Format_theirs(benchmark::State& state) {
  const auto& values = Values(static_cast<int>(state.range(0)));
  const int digits = static_cast<int>(state.range(1));
  char buffer[64];
  std::size_t i = 0;
  for (auto _ : state) {
    std::snprintf(buffer, sizeof buffer, "%.*Le", digits - 1, values[i++ & 4095]);
    benchmark::DoNotOptimize(buffer);
  }
}

void Parse_ours(benchmark::State& state) {
  // The texts are converted to short strings before the timed loop, so only ShortToReal is
  // measured.
  std::vector<System::ShortString<255>> texts;
  for (const std::string& t : Texts(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))))
    texts.emplace_back(t);
  std::size_t i = 0;
  for (auto _ : state) {
    std::int32_t position;
    long double x = System::ShortToReal(texts[i++ & 4095].Raw(), &position);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(position);
  }
}

void Parse_theirs(benchmark::State& state) {
  std::vector<std::string> texts = Texts(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t i = 0;
  for (auto _ : state) {
    char* end;
    long double x = std::strtold(texts[i++ & 4095].c_str(), &end);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(end);
  }
}

// Arguments: decimal exponent range, significant digits.
void Arguments(benchmark::internal::Benchmark* b) {
  // Four runs: (20, 15), (20, 18), (4900, 15) and (4900, 18).
  for (int range : {20, 4900})
    for (int digits : {15, 18}) b->Args({range, digits});
}

}  // namespace

// Names differ only in "ours" and "theirs", so the side-by-side report pairs, for example,
// "RealToShort/ours/20/15" with "RealToShort/theirs/20/15".
BENCHMARK(Format_ours)->Name("RealToShort/ours")->Apply(Arguments);
BENCHMARK(Format_theirs)->Name("RealToShort/theirs")->Apply(Arguments);
BENCHMARK(Parse_ours)->Name("ShortToReal/ours")->Apply(Arguments);
BENCHMARK(Parse_theirs)->Name("ShortToReal/theirs")->Apply(Arguments);

// Runs every benchmark and then prints the theirs-over-ours CPU time ratio for each pair.
int main(int argc, char** argv) { return BenchSupport::RunSideBySide(argc, argv); }
