// The transform behind FFTC and FFT2D, with the twiddle factors of its small
// stages in a table that a caller can build once for many transforms.
#pragma once
#include <cstddef>
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/numeric.h"

namespace Numeric::Fft {

using Index = std::ptrdiff_t;

// Length of the sub-transforms done in one piece (16 KiB of data, which
// stays in the first-level cache).
inline constexpr Index kSmall = 1024;

// w^j and w^3j for w = e^(-2 pi i/n): w^j = c - i s, w^3j = c3 - i s3.
struct Twiddle {
  Extended c;
  Extended s;
  Extended c3;
  Extended s3;
};

// Twiddle factors of the stages n = 4 .. upTo (at most kSmall), stage n
// from index n/4 - 1. They depend on n alone, so one table serves every
// transform of length up to upTo.
struct SmallTable {
  Twiddle w[kSmall / 2];
  explicit SmallTable(Index upTo);
  const Twiddle* Stage(Index n) const { return w + n / 4 - 1; }
};

// FFTC of 2^m values (0 <= m <= 30) with a table built for at least
// min(2^m, kSmall).
void Transform(NumericComplex* data, std::int32_t m, std::int32_t flag, const SmallTable& table);

}  // namespace Numeric::Fft
