// links: tavril_sysutils
// The format engine next to snprintf for the same texts: integers,
// strings and floats (15 significant digits, fixed decimals, exponent form).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "side_by_side.h"
#include "sysutils/format.h"

namespace {

using namespace SysUtils;

// Built on the first call and then reused, so every run sees the same 4096 values from seed 1;
// each is a random 32-bit pattern shifted right by 0 to 30 bits, which spreads the digit counts
// from ten down to one.
const std::vector<std::int32_t>& Integers() {
  static std::vector<std::int32_t> v;
  if (v.empty()) {
    std::mt19937 rng(1);
    for (int i = 0; i < 4096; ++i) v.push_back(static_cast<std::int32_t>(rng()) >> (rng() % 31));
  }
  return v;
}

const std::vector<long double>& Floats() {
  static std::vector<long double> v;
  if (v.empty()) {
    std::mt19937_64 rng(2);
    for (int i = 0; i < 4096; ++i) {
      // rng() >> 11 keeps 53 random bits, and scaling by 2^-53 puts them in [0, 1), so the
      // mantissa lies in [1, 2); with e in -20..20 and a random sign, magnitudes run from 1e-20 to
      // just under 2e20.
      long double mantissa = 1.0L + static_cast<long double>(rng() >> 11) * 0x1p-53L;
      int e = static_cast<int>(rng() % 41) - 20;
      v.push_back((rng() & 1 ? -1 : 1) * mantissa * std::pow(10.0L, static_cast<long double>(e)));
    }
  }
  return v;
}

const char* const kWords[8] = {"alpha", "be", "gamma delta", "", "epsilon", "z", "a longer word here", "mu"};

void Integers_ours(benchmark::State& state) {
  const auto& v = Integers();
  char buffer[256];
  std::size_t i = 0;
  for (auto _ : state) {
    // Three neighbouring values per pass; masking with 4095 wraps the index over the 4096 entries.
    const FormatArgument a[3] = {IntegerArgument(v[i & 4095]), IntegerArgument(v[(i + 1) & 4095]),
                                 IntegerArgument(v[(i + 2) & 4095])};
    ++i;
    // 17 is the length of the format text, and 2 is the index of the last argument (three
    // arguments, indices 0 to 2); 255 leaves one byte of the buffer unused, where snprintf's 256
    // counts its terminating zero.
    std::int32_t n = FormatToBuffer(buffer, 255, "%d items, %8d, %x", 17, a, 2);
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(n);
  }
}

void Integers_theirs(benchmark::State& state) {
  const auto& v = Integers();
  char buffer[256];
  std::size_t i = 0;
  for (auto _ : state) {
    // %X takes an unsigned int, hence the cast of the third value.
    int n = std::snprintf(buffer, 256, "%d items, %8d, %X", v[i & 4095], v[(i + 1) & 4095],
                          static_cast<unsigned>(v[(i + 2) & 4095]));
    ++i;
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(n);
  }
}

void Strings_ours(benchmark::State& state) {
  char buffer[256];
  std::size_t i = 0;
  for (auto _ : state) {
    // Offsets 0 and 3 over eight words pair different widths, including the empty word and one
    // longer than the 12-column field.
    const FormatArgument a[2] = {ZeroTerminatedArgument(kWords[i & 7]), ZeroTerminatedArgument(kWords[(i + 3) & 7])};
    ++i;
    // 17 characters of format; 1 is the index of the second and last argument.
    std::int32_t n = FormatToBuffer(buffer, 255, "[%s] and [%-12s].", 17, a, 1);
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(n);
  }
}

void Strings_theirs(benchmark::State& state) {
  char buffer[256];
  std::size_t i = 0;
  for (auto _ : state) {
    int n = std::snprintf(buffer, 256, "[%s] and [%-12s].", kWords[i & 7], kWords[(i + 3) & 7]);
    ++i;
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(n);
  }
}

// Directive pairs with the same digits: %g / %.15Lg, %.2f / %.2Lf, %e / %.14LE.
constexpr const char* kOurFloatFormats[3] = {"%g", "%.2f", "%e"};
// The L modifier matches the long double arguments; 15 significant digits in exponent form means
// one digit before the point and 14 after it.
constexpr const char* kTheirFloatFormats[3] = {"%.15Lg", "%.2Lf", "%.14LE"};

void Floats_ours(benchmark::State& state) {
  const auto& v = Floats();
  // state.range(0) is 0, 1 or 2 from DenseRange, picking the same directive pair on both sides.
  const char* format = kOurFloatFormats[state.range(0)];
  const std::int32_t length = static_cast<std::int32_t>(std::char_traits<char>::length(format));
  char buffer[256];
  std::size_t i = 0;
  for (auto _ : state) {
    const FormatArgument a = ExtendedArgument(&v[i++ & 4095]);
    // One argument, so the last index is 0.
    std::int32_t n = FormatToBuffer(buffer, 255, format, length, &a, 0);
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(n);
  }
}

void Floats_theirs(benchmark::State& state) {
  const auto& v = Floats();
  const char* format = kTheirFloatFormats[state.range(0)];
  char buffer[256];
  std::size_t i = 0;
  for (auto _ : state) {
    int n = std::snprintf(buffer, 256, format, v[i++ & 4095]);
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(n);
  }
}

}  // namespace

BENCHMARK(Integers_ours)->Name("Integers/ours");
BENCHMARK(Integers_theirs)->Name("Integers/theirs");
BENCHMARK(Strings_ours)->Name("Strings/ours");
BENCHMARK(Strings_theirs)->Name("Strings/theirs");
BENCHMARK(Floats_ours)->Name("Floats/ours")->DenseRange(0, 2);
BENCHMARK(Floats_theirs)->Name("Floats/theirs")->DenseRange(0, 2);

int main(int argc, char** argv) { return BenchSupport::RunSideBySide(argc, argv); }
