// Dense linear systems by LU factorisation with partial pivoting by rows:
// DECOMP factorises, SOLVE solves with the factors.
//
// DECOMP's result is defined by the unblocked elimination: at step k the
// pivot row is exchanged whole (multipliers included), each row i > k gets
// its multiplier m = A[i][k] / A[k][k] stored, and, unless m is 0, every
// element right of column k is updated as A[i][j] + (-m)*A[k][j] with the
// stored m, rounded to double at once.
//
// The factorisation is blocked for the caches without changing that result:
// a panel of steps is carried out on the panel's own columns first, and the
// updates of those steps are then applied to the columns right of the panel
// in column blocks, row by row. Every element still receives its updates in
// step order, each one computed from the same operands and rounded once, so
// every stored value is the same as in the unblocked order. The pivot
// search only ever looks at a column that is up to date.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::At;
using Numeric::Extended;

namespace {

constexpr std::int32_t kPanel = 32;         // elimination steps per panel
constexpr std::int32_t kColumnBlock = 128;  // columns per sweep of the deferred updates

// row[j] := row[j] + (-m) * pivot[j] for j in [c0, c1), rounded per element.
inline void Eliminate(double* row, const double* pivot, double m, std::int32_t c0, std::int32_t c1) {
  const Extended negm = -static_cast<Extended>(m);
  for (std::int32_t j = c0; j < c1; ++j) Numeric::Store(&row[j], row[j] + negm * pivot[j]);
}

// The same for two rows with their own multipliers: each pivot element is
// loaded once for both.
inline void Eliminate2(double* row0, double* row1, const double* pivot, double m0, double m1,
                       std::int32_t c0, std::int32_t c1) {
  const Extended negm0 = -static_cast<Extended>(m0);
  const Extended negm1 = -static_cast<Extended>(m1);
  for (std::int32_t j = c0; j < c1; ++j) {
    const Extended p = pivot[j];
    Numeric::Store(&row0[j], row0[j] + negm0 * p);
    Numeric::Store(&row1[j], row1[j] + negm1 * p);
  }
}

// Gives the rows in [r0, r1), one or two of them, the steps s in [s0, s1)
// over the columns [c0, c1): each row the steps s below its own index, with
// its stored multiplier A[i][s], in ascending s; a zero multiplier skips
// the step. The rows share the steps below r0; the steps from r0 up (when
// the panel reaches them) are the second row's alone, after the first row
// is complete.
void UpdateRows(double* A, std::int32_t LDA, std::int32_t r0, std::int32_t r1, std::int32_t s0,
                std::int32_t s1, std::int32_t c0, std::int32_t c1) {
  double* row0 = A + At(r0, LDA, 0);
  const std::int32_t shared = std::min(r0, s1);
  if (r1 - r0 == 1) {
    for (std::int32_t s = s0; s < shared; ++s) {
      const double m = row0[s];
      if (!Numeric::IsZero(m)) Eliminate(row0, A + At(s, LDA, 0), m, c0, c1);
    }
    return;
  }
  double* row1 = A + At(r0 + 1, LDA, 0);
  for (std::int32_t s = s0; s < shared; ++s) {
    const double* pivot = A + At(s, LDA, 0);
    const double m0 = row0[s], m1 = row1[s];
    const bool skip0 = Numeric::IsZero(m0), skip1 = Numeric::IsZero(m1);
    if (!skip0 && !skip1)
      Eliminate2(row0, row1, pivot, m0, m1, c0, c1);
    else if (!skip0)
      Eliminate(row0, pivot, m0, c0, c1);
    else if (!skip1)
      Eliminate(row1, pivot, m1, c0, c1);
  }
  for (std::int32_t s = shared; s < std::min(r0 + 1, s1); ++s) {
    const double m = row1[s];
    if (!Numeric::IsZero(m)) Eliminate(row1, A + At(s, LDA, 0), m, c0, c1);
  }
}

// Applies to the columns [c0, c1) the updates of the steps s in [s0, s1)
// (rows are already in their exchanged order). Rows are visited in
// ascending order, so a pivot row within the range is complete before a
// later row uses it.
void ApplySteps(double* A, std::int32_t N, std::int32_t LDA, std::int32_t s0, std::int32_t s1,
                std::int32_t c0, std::int32_t c1) {
  for (std::int32_t jb = c0; jb < c1; jb += kColumnBlock) {
    const std::int32_t je = std::min(jb + kColumnBlock, c1);
    for (std::int32_t i = s0 + 1; i < N; i += 2)
      UpdateRows(A, LDA, i, std::min(i + 2, N), s0, s1, jb, je);
  }
}

void SwapRows(double* A, std::int32_t LDA, std::int32_t N, std::int32_t r1, std::int32_t r2) {
  double* a = A + At(r1, LDA, 0);
  double* b = A + At(r2, LDA, 0);
  for (std::int32_t j = 0; j < N; ++j) {
    double t;
    std::memcpy(&t, a + j, sizeof t);
    std::memcpy(a + j, b + j, sizeof t);
    std::memcpy(b + j, &t, sizeof t);
  }
}

}  // namespace

extern "C" void DECOMP(double* A, std::int32_t* Pivots, std::int32_t N, std::int32_t LDA,
                       std::int32_t* Info) {
  *Info = 0;
  if (N < 1) return;
  Pivots[N - 1] = 1;
  for (std::int32_t k0 = 0; k0 < N - 1; k0 += kPanel) {
    const std::int32_t k1 = std::min(k0 + kPanel, N - 1);  // steps and columns of this panel
    for (std::int32_t k = k0; k < k1; ++k) {
      // First element of largest absolute value in column k, rows k..N-1;
      // an all-zero column leaves row k.
      std::int32_t l = k;
      Extended largest = 0;
      for (std::int32_t i = k; i < N; ++i) {
        const Extended v = Numeric::Abs(A[At(i, LDA, k)]);
        if (Numeric::Greater(v, largest)) {
          largest = v;
          l = i;
        }
      }
      Pivots[k] = l;
      if (Numeric::IsZero(A[At(l, LDA, k)])) {
        // Bring the columns right of the panel up to the state of step k
        // before giving up, as the unblocked elimination would leave them.
        ApplySteps(A, N, LDA, k0, k, k1, N);
        *Info = 1;
        Numeric::Fence();
        return;
      }
      if (l != k) {
        SwapRows(A, LDA, N, k, l);
        Pivots[N - 1] = -Pivots[N - 1];
      }
      // Multipliers, stored, and the elimination within the panel's
      // columns, two rows at a time.
      const double* pivotRow = A + At(k, LDA, 0);
      const Extended pivot = pivotRow[k];
      for (std::int32_t i = k + 1; i < N; i += 2) {
        double* row0 = A + At(i, LDA, 0);
        Numeric::Store(&row0[k], row0[k] / pivot);
        const double m0 = row0[k];  // the multiplier as stored
        const bool use0 = !Numeric::IsZero(m0);
        if (i + 1 == N) {
          if (use0) Eliminate(row0, pivotRow, m0, k + 1, k1);
          break;
        }
        double* row1 = A + At(i + 1, LDA, 0);
        Numeric::Store(&row1[k], row1[k] / pivot);
        const double m1 = row1[k];
        const bool use1 = !Numeric::IsZero(m1);
        if (use0 && use1)
          Eliminate2(row0, row1, pivotRow, m0, m1, k + 1, k1);
        else if (use0)
          Eliminate(row0, pivotRow, m0, k + 1, k1);
        else if (use1)
          Eliminate(row1, pivotRow, m1, k + 1, k1);
      }
    }
    ApplySteps(A, N, LDA, k0, k1, k1, N);
  }
  Numeric::Fence();
}

extern "C" void SOLVE(const double* A, double* B, const std::int32_t* Pivots, std::int32_t N,
                      std::int32_t LDA) {
  if (N < 1) return;
  // Forward substitution with the row exchanges applied in order. The last
  // pivot entry holds the sign of the permutation, not a row. An entry
  // outside i..N-1 cannot come from a successful DECOMP (e.g. the tail of a
  // failed one): that exchange is skipped instead of reaching outside B.
  for (std::int32_t i = 0; i < N; ++i) {
    std::int32_t m = i == N - 1 ? N - 1 : Pivots[i];
    if (m < i || m > N - 1) m = i;
    const double t = B[m];
    if (m != i) B[m] = B[i];
    const double* row = A + At(i, LDA, 0);
    Extended s = 0;
    for (std::int32_t j = 0; j < i; ++j) s += static_cast<Extended>(row[j]) * B[j];
    Numeric::Store(&B[i], t - s);
  }
  // Back substitution; a zero on the diagonal divides by zero.
  for (std::int32_t i = N - 1; i >= 0; --i) {
    const double* row = A + At(i, LDA, 0);
    Extended s = 0;
    for (std::int32_t j = i + 1; j < N; ++j) s += static_cast<Extended>(row[j]) * B[j];
    Numeric::Store(&B[i], (B[i] - s) / row[i]);
  }
  Numeric::Fence();
}

TAVRIL_EXPORT(33, "DECOMP", Routine, &DECOMP);
TAVRIL_EXPORT(34, "SOLVE", Routine, &SOLVE);
