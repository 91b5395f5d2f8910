// Scaling of 80-bit reals by powers of ten, the step every decimal
// conversion goes through.
#pragma once
#include <cstdint>

namespace System {

// x * 10^n (x / 10^-n for n < 0) under the caller's control word, always
// by the same sequence of roundings so that conversions are reproducible:
// beyond +-4096 one step of 10^4096 first; then 10^(|n| mod 8) from exact
// integers, multiplied by 10^(8 * 2^k) for every set bit k of |n| div 8.
long double ScaleByPowerOfTen(long double x, std::int32_t n);

}  // namespace System
