#include "runtime/power_of_ten.h"

#include "runtime/x87_instructions.h"

namespace System {

namespace {

// 10^0 .. 10^7: exact.
constexpr long double kSmallPowers[8] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L};
// 10^(8 * 2^k), k = 0..9, each the nearest 80-bit value.
constexpr long double kLargePowers[10] = {1e8L,   1e16L,  1e32L,   1e64L,   1e128L,
                                          1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L};

}  // namespace

// Each multiplication and division sits behind a barrier inside its own
// branch: a compiler that evaluated x * 10^4096 speculatively (and then
// discarded it) would leave an overflow flag that the parser reads as a
// failure, or trap under a control word with overflow unmasked.
long double ScaleByPowerOfTen(long double x, std::int32_t n) {
  if (n > 4096) {
    X87::Barrier(x);
    x *= kLargePowers[9];
    n -= 4096;
  }
  if (n < -4096) {
    X87::Barrier(x);
    x /= kLargePowers[9];
    n += 4096;
  }
  std::uint32_t magnitude = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  long double p = kSmallPowers[magnitude & 7];
  std::uint32_t bits = magnitude >> 3;
  if (bits >> 10) {
    // Beyond 10^8192 even after the single 10^4096 step: no 80-bit factor
    // exists, the exact result is out of range (zero or infinite).
    p = __builtin_infl();
  } else {
    for (int k = 0; bits != 0; ++k, bits >>= 1)
      if (bits & 1) p *= kLargePowers[k];
  }
  X87::Barrier(x);
  if (n >= 0) {
    X87::Barrier(p);
    return x * p;
  }
  X87::Barrier(p);
  return x / p;
}

}  // namespace System
