// Fast Fourier transform of 2^M complex values in place: bit-reversed
// reordering, then split-radix butterflies (decimation in time) computed in
// extended precision and stored after each butterfly.
//
// The butterflies of one stage touch disjoint values and their twiddle
// factors depend only on the offset within a group, so the order in which
// they run does not change a single bit of the result. Two orders are used
// for speed:
//  - the small sub-transforms (up to kSmall values, which stay in the
//    first-level cache) are done completely one after the other, with the
//    twiddle factors of every small stage computed once into a table;
//  - the larger stages sweep the whole array stage by stage, with the
//    twiddle factors produced in blocks into a buffer.
// Every twiddle factor comes from the same recurrence in the same order as
// a plain stage-by-stage sweep would compute it.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "numeric/extended.h"
#include "numeric/fft_kernel.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Extended;
using Numeric::Fft::Index;
using Numeric::Fft::kSmall;
using Numeric::Fft::SmallTable;
using Numeric::Fft::Twiddle;

namespace {

constexpr Extended kPi = 3.14159265358979323846264338327950288L;
// Twiddle factors produced at a time for the large stages.
constexpr Index kBlock = 64;

// The twiddle factors of one stage, j = 0, 1, 2, ...: one sine and cosine
// of a = 2 pi/n, then cos(ja) advanced by rotation, sin(ja) recomputed as
// sqrt(1 - cos^2(ja)) (0 < ja < pi/2 within a stage), and the triple angles
// from the triple-angle formulas.
class TwiddleSequence {
 public:
  explicit TwiddleSequence(Index n) {
    const Extended a = 2 * kPi / static_cast<Extended>(n);
    cosA_ = std::cos(a);
    sinA_ = std::sin(a);
  }
  Twiddle Next() {
    Twiddle t;
    t.c = c_;
    t.s = Numeric::SquareRoot(1 - c_ * c_);
    t.c3 = 4 * t.c * t.c * t.c - 3 * t.c;
    t.s3 = t.s * (3 - 4 * t.s * t.s);
    c_ = c_ * cosA_ - t.s * sinA_;
    return t;
  }

 private:
  Extended c_ = 1;
  Extended cosA_;
  Extended sinA_;
};

// Calls fn(b) for the start b of every group of length n in a transform of
// length len: b runs from b0 in steps of d, first b0 = 0 and d = 2n, then
// b0 = 2d - n and d = 4d, while b0 < len (the L-shaped pattern of the
// split-radix decomposition).
template <class Fn>
inline void ForEachGroup(Index len, Index n, Fn fn) {
  for (Index b0 = 0, d = 2 * n; b0 < len; b0 = 2 * d - n, d *= 4) {
    for (Index b = b0; b < len; b += d) fn(b);
  }
}

// The butterflies store with plain conversions rather than Numeric::Store:
// after an overflow trap the data are a partial transform whatever is in
// the element that overflowed, and the plain stores leave the compiler free
// to schedule the butterfly (about 5% faster).

// Group of length 2: (x0, x1) := (x0 + x1, x0 - x1).
inline void Butterfly2(NumericComplex* x) {
  const Extended ar = x[0].re, ai = x[0].im, br = x[1].re, bi = x[1].im;
  x[0].re = static_cast<double>(ar + br);
  x[0].im = static_cast<double>(ai + bi);
  x[1].re = static_cast<double>(ar - br);
  x[1].im = static_cast<double>(ai - bi);
}

// The four values p, p+q, p+2q, p+3q of a group of length 4q, with
// u = x[p+2q] w^j and v = x[p+3q] w^3j:
//   x[p]    := x[p] + (u + v)      x[p+2q] := x[p] - (u + v)
//   x[p+q]  := x[p+q] - i(u - v)   x[p+3q] := x[p+q] + i(u - v)
inline void Combine(NumericComplex* x, Index q, Extended ur, Extended ui, Extended vr,
                    Extended vi) {
  const Extended sr = ur + vr, si = ui + vi;
  const Extended dr = ur - vr, di = ui - vi;
  const Extended x0r = x[0].re, x0i = x[0].im;
  const Extended x1r = x[q].re, x1i = x[q].im;
  x[0].re = static_cast<double>(x0r + sr);
  x[0].im = static_cast<double>(x0i + si);
  x[2 * q].re = static_cast<double>(x0r - sr);
  x[2 * q].im = static_cast<double>(x0i - si);
  x[q].re = static_cast<double>(x1r + di);
  x[q].im = static_cast<double>(x1i - dr);
  x[3 * q].re = static_cast<double>(x1r - di);
  x[3 * q].im = static_cast<double>(x1i + dr);
}

// Offset 0 of a group: the twiddle factors are 1, no multiplication.
inline void ButterflyFirst(NumericComplex* x, Index q) {
  Combine(x, q, x[2 * q].re, x[2 * q].im, x[3 * q].re, x[3 * q].im);
}

inline void Butterfly(NumericComplex* x, Index q, const Twiddle& w) {
  const Extended ar = x[2 * q].re, ai = x[2 * q].im;
  const Extended br = x[3 * q].re, bi = x[3 * q].im;
  // (a + bi)(c - si) = (ac + bs) + (bc - as)i
  Combine(x, q, ar * w.c + ai * w.s, ai * w.c - ar * w.s, br * w.c3 + bi * w.s3,
          bi * w.c3 - br * w.s3);
}

// The butterflies of one group of length 4q at offsets first .. last-1,
// with w[j - first] the twiddle factors of offset j.
inline void GroupSpan(NumericComplex* x, Index q, Index first, Index last, const Twiddle* w) {
  Index j = first;
  if (j == 0) {
    ButterflyFirst(x, q);
    ++j;
  }
  for (; j < last; ++j) Butterfly(x + j, q, w[j - first]);
}

// All stages of a sub-transform of length len <= kSmall.
void TransformSmall(NumericComplex* x, Index len, const SmallTable& table) {
  if (len < 2) return;
  ForEachGroup(len, 2, [x](Index b) { Butterfly2(x + b); });
  for (Index n = 4; n <= len; n *= 2) {
    const Index q = n / 4;
    const Twiddle* w = table.Stage(n);
    ForEachGroup(len, n, [=](Index b) { GroupSpan(x + b, q, 0, q, w); });
  }
}

// The sub-transforms of length <= kSmall that the split-radix tree of a
// transform of length len consists of: a group of length n is built from
// the transforms of length n/2 at 0, n/4 at n/2 and n/4 at 3n/4.
void TransformSubtrees(NumericComplex* x, Index len, const SmallTable& table) {
  if (len <= kSmall) {
    TransformSmall(x, len, table);
    return;
  }
  TransformSubtrees(x, len / 2, table);
  TransformSubtrees(x + len / 2, len / 4, table);
  TransformSubtrees(x + 3 * len / 4, len / 4, table);
}

// One stage of group length n > kSmall over the whole array.
void LargeStage(NumericComplex* x, Index len, Index n) {
  const Index q = n / 4;
  TwiddleSequence seq(n);
  Twiddle w[kBlock];
  for (Index first = 0; first < q; first += kBlock) {
    const Index last = std::min(q, first + kBlock);
    for (Index j = first; j < last; ++j) w[j - first] = seq.Next();
    ForEachGroup(len, n, [&](Index b) { GroupSpan(x + b, q, first, last, w); });
  }
}

// Reorders into bit-reversed index order with a running bit-reversed
// counter k.
void BitReverse(NumericComplex* x, Index len) {
  Index k = 0;
  for (Index j = 0; j < len - 1; ++j) {
    if (j < k) std::swap(x[j], x[k]);
    Index half = len / 2;
    while (half <= k) {
      k -= half;
      half /= 2;
    }
    k += half;
  }
}

// Negates the imaginary parts (a sign flip, no arithmetic).
void Conjugate(NumericComplex* x, Index len) {
  for (Index i = 0; i < len; ++i) x[i].im = -x[i].im;
}

}  // namespace

namespace Numeric::Fft {

SmallTable::SmallTable(Index upTo) {
  w[0] = Twiddle{1, 0, 1, 0};  // offset 0 of stage 4; never read
  for (Index n = 4; n <= upTo && n <= kSmall; n *= 2) {
    TwiddleSequence seq(n);
    Twiddle* stage = w + n / 4 - 1;
    for (Index j = 0; j < n / 4; ++j) stage[j] = seq.Next();
  }
}

void Transform(NumericComplex* data, std::int32_t m, std::int32_t flag, const SmallTable& table) {
  const Index len = Index{1} << m;
  if (flag == 0) Conjugate(data, len);
  BitReverse(data, len);
  TransformSubtrees(data, len, table);
  for (Index n = 2 * kSmall; n <= len; n *= 2) LargeStage(data, len, n);
  Numeric::Fence();
  if (flag == 0) {
    Conjugate(data, len);
  } else {
    // Scaling by 1/N: exact for every normal result, correctly rounded for
    // tiny ones; zeros, infinities and NaNs keep their value.
    for (Index i = 0; i < len; ++i) {
      data[i].re = std::ldexp(data[i].re, -m);
      data[i].im = std::ldexp(data[i].im, -m);
    }
  }
}

}  // namespace Numeric::Fft

extern "C" void FFTC(NumericComplex* Data, std::int32_t M, std::int32_t Flag) {
  if (M < 0 || M > 30) return;
  const SmallTable table(std::min(Index{1} << M, kSmall));
  Numeric::Fft::Transform(Data, M, Flag, table);
}

TAVRIL_EXPORT(42, "FFTC", Routine, &FFTC);
