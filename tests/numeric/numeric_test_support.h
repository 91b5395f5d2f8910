// Shared helpers of the numeric library's tests: a fixture that runs each
// test under the runtime's control word, bit-level comparisons of doubles,
// random test data and the reference LAPACK/BLAS entry points.
#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "support/fp_trap.h"

namespace TestSupport {
// gtest prints the trap kinds by name.
inline void PrintTo(FpTrap trap, std::ostream* os) { *os << FpTrapName(trap); }
}  // namespace TestSupport

namespace NumericTests {

using TestSupport::ExpectFpTrap;
using TestSupport::FpTrap;

// Every test runs under control word 0x1332: invalid operation, zero divide
// and overflow trap, as in a client of the runtime. A spurious trap ends
// the test program, which is a failure too.
class NumericTest : public ::testing::Test {
 private:
  TestSupport::FpuTrapScope scope_;
};

// valgrind computes long double with 64-bit doubles and ignores unmasked
// x87 exceptions: tests that depend on either skip under it.
#define SKIP_WITHOUT_X87()                                              \
  do {                                                                  \
    if (TestSupport::RunningUnderValgrind())                            \
      GTEST_SKIP() << "needs the x87 unit (extended precision, traps)"; \
  } while (0)

inline std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }
inline double FromBits(std::uint64_t b) { return std::bit_cast<double>(b); }

// A signalling NaN: loading it into the x87 unit raises invalid operation.
inline double SignallingNaN() { return FromBits(0x7FF0000000000001ULL); }
inline const double kSentinel = -12345.678;

// Distance in units in the last place between two finite doubles.
inline std::uint64_t UlpDistance(double a, double b) {
  auto key = [](double d) {
    const std::int64_t i = std::bit_cast<std::int64_t>(d);
    return i < 0 ? std::int64_t(0x8000000000000000ULL) - i : i;
  };
  const std::int64_t d = key(a) - key(b);
  return static_cast<std::uint64_t>(d < 0 ? -d : d);
}

// rows x cols matrix (leading dimension ld) of uniform values in [-1, 1);
// the gap between cols and ld holds the sentinel.
inline std::vector<double> RandomMatrix(std::mt19937_64& rng, int rows, int cols, int ld) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> m(static_cast<std::size_t>(rows) * ld, kSentinel);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) m[static_cast<std::size_t>(i) * ld + j] = u(rng);
  return m;
}

// Expects two arrays to agree bit for bit, reporting the first difference.
inline void ExpectSameBits(const std::vector<double>& expected, const std::vector<double>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (Bits(expected[i]) != Bits(actual[i])) {
      ADD_FAILURE() << "first difference at index " << i << ": expected " << expected[i] << ", got "
                    << actual[i];
      return;
    }
}

}  // namespace NumericTests

#include "support/reference_lapack.h"
