// Matrix inversion in place by Gauss-Jordan elimination with pivoting by
// columns, with the determinant: INVMATR.
//
// The result is defined by the unblocked elimination. Step k:
//  1. search row k, columns k..N-1, for the first element of largest
//     absolute value (column c, value p); Work[k] := c;
//  2. exchange columns k and c in every row;
//  3. A[k][k] := 1, det := det*p (a zero det ends the routine with Det = 0);
//  4. divide row k by p;
//  5. every other row i with f = A[i][k] != 0: A[i][k] := 0, then
//     A[i][j] := A[i][j] + (-f)*A[k][j] for all j, rounded per element.
// Finally the column exchanges are undone as row exchanges in reverse
// order, each one negating det.
//
// Blocking: the steps are taken in panels. The panel's own rows are first
// brought through the panel one after the other (row k receives the steps
// before k, then becomes the pivot row of step k). Every other row then
// receives all the panel's steps in one visit, while it is in cache, using
// the panel rows as they stood right after their own steps. Only then are
// the panel rows given the panel's later steps, in ascending order, so each
// pivot row is still in its step-time state when it is used. Each row sees
// the same column exchanges, factors and pivot rows in the same order as in
// the unblocked elimination, so every stored value is identical.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::At;
using Numeric::Extended;

namespace {

constexpr std::int32_t kPanel = 16;  // elimination steps per panel

void Exchange(double* a, double* b) {
  double t;
  std::memcpy(&t, a, sizeof t);
  std::memcpy(a, b, sizeof t);
  std::memcpy(b, &t, sizeof t);
}

// row[j] := row[j] + (-f) * pivot[j] for every column, rounded per element.
inline void Eliminate(double* row, const double* pivot, double f, std::int32_t N) {
  const Extended negf = -static_cast<Extended>(f);
  for (std::int32_t j = 0; j < N; ++j) Numeric::Store(&row[j], row[j] + negf * pivot[j]);
}

// The same for two rows with their own factors: each pivot element is
// loaded once for both.
inline void Eliminate2(double* row0, double* row1, const double* pivot, double f0, double f1,
                       std::int32_t N) {
  const Extended negf0 = -static_cast<Extended>(f0);
  const Extended negf1 = -static_cast<Extended>(f1);
  for (std::int32_t j = 0; j < N; ++j) {
    const Extended p = pivot[j];
    Numeric::Store(&row0[j], row0[j] + negf0 * p);
    Numeric::Store(&row1[j], row1[j] + negf1 * p);
  }
}

// Column exchange of step s within one row, then its factor f = row[s]; a
// non-zero factor is replaced by 0 in the row. Returns whether the row
// takes part in the elimination of step s.
inline bool PrepareRow(double* row, const std::int32_t* Work, std::int32_t s, double* f) {
  if (Work[s] != s) Exchange(row + s, row + Work[s]);
  *f = row[s];
  if (Numeric::IsZero(*f)) return false;
  row[s] = 0.0;
  return true;
}

// Gives row i the steps [s0, s1), with the pivot rows as they stood right
// after their own steps.
void ApplySteps(double* A, std::int32_t N, std::int32_t LDA, const std::int32_t* Work, std::int32_t i,
                std::int32_t s0, std::int32_t s1) {
  double* row = A + At(i, LDA, 0);
  for (std::int32_t s = s0; s < s1; ++s) {
    double f;
    if (PrepareRow(row, Work, s, &f)) Eliminate(row, A + At(s, LDA, 0), f, N);
  }
}

// The same for two rows at once.
void ApplySteps2(double* A, std::int32_t N, std::int32_t LDA, const std::int32_t* Work, std::int32_t i0,
                 std::int32_t i1, std::int32_t s0, std::int32_t s1) {
  double* row0 = A + At(i0, LDA, 0);
  double* row1 = A + At(i1, LDA, 0);
  for (std::int32_t s = s0; s < s1; ++s) {
    const double* pivot = A + At(s, LDA, 0);
    double f0, f1;
    const bool use0 = PrepareRow(row0, Work, s, &f0);
    const bool use1 = PrepareRow(row1, Work, s, &f1);
    if (use0 && use1)
      Eliminate2(row0, row1, pivot, f0, f1, N);
    else if (use0)
      Eliminate(row0, pivot, f0, N);
    else if (use1)
      Eliminate(row1, pivot, f1, N);
  }
}

// Brings every row other than the pivot rows to the state of the unblocked
// elimination after steps [k0, k); when stoppedAtK, the elimination stopped
// inside step k (the singular case): row k is already in its final state and
// the other rows still need the column exchange of step k. Rows outside the
// panel come first, while the pivot rows are still in their step-time state.
void CompletePanel(double* A, std::int32_t N, std::int32_t LDA, const std::int32_t* Work,
                   std::int32_t k0, std::int32_t k, bool stoppedAtK) {
  const std::int32_t panelEnd = stoppedAtK ? k + 1 : k;
  auto exchange = [&](std::int32_t i) {
    if (stoppedAtK && Work[k] != k) Exchange(A + At(i, LDA, k), A + At(i, LDA, Work[k]));
  };
  // Rows outside the panel, two at a time.
  auto next = [&](std::int32_t i) { return i + 1 == k0 ? panelEnd : i + 1; };
  std::int32_t i = k0 == 0 ? panelEnd : 0;
  while (i < N) {
    const std::int32_t i1 = next(i);
    if (i1 < N) {
      ApplySteps2(A, N, LDA, Work, i, i1, k0, k);
      exchange(i);
      exchange(i1);
      i = next(i1);
    } else {
      ApplySteps(A, N, LDA, Work, i, k0, k);
      exchange(i);
      i = i1;
    }
  }
  for (std::int32_t r = k0; r < k; ++r) {
    ApplySteps(A, N, LDA, Work, r, r + 1, k);
    exchange(r);
  }
}

}  // namespace

extern "C" void INVMATR(double* A, std::int32_t N, std::int32_t LDA, std::int32_t* Work, double* Det) {
  if (N < 0) return;
  Extended det = 1;
  for (std::int32_t k0 = 0; k0 < N; k0 += kPanel) {
    const std::int32_t k1 = std::min(k0 + kPanel, N);
    for (std::int32_t k = k0; k < k1; ++k) {
      double* row = A + At(k, LDA, 0);
      ApplySteps(A, N, LDA, Work, k, k0, k);
      // First element of largest absolute value in row k, columns k..N-1.
      std::int32_t c = k;
      Extended largest = 0;
      for (std::int32_t j = k; j < N; ++j) {
        const Extended v = Numeric::Abs(row[j]);
        if (Numeric::Greater(v, largest)) {
          largest = v;
          c = j;
        }
      }
      Work[k] = c;
      if (c != k) Exchange(row + k, row + c);
      const double p = row[k];
      row[k] = 1.0;
      det *= p;
      if (Numeric::IsZero(det)) {
        // Singular (or a determinant that underflowed): leave A as the
        // unblocked elimination would at this point.
        CompletePanel(A, N, LDA, Work, k0, k, true);
        Numeric::StoreFenced(Det, 0.0L);
        return;
      }
      for (std::int32_t j = 0; j < N; ++j) Numeric::Store(&row[j], row[j] / static_cast<Extended>(p));
    }
    CompletePanel(A, N, LDA, Work, k0, k1, false);
  }
  for (std::int32_t k = N - 2; k >= 0; --k) {
    if (Work[k] == k) continue;
    double* a = A + At(k, LDA, 0);
    double* b = A + At(Work[k], LDA, 0);
    for (std::int32_t j = 0; j < N; ++j) Exchange(a + j, b + j);
    det = -det;
  }
  Numeric::StoreFenced(Det, det);
}

TAVRIL_EXPORT(35, "INVMATR", Routine, &INVMATR);
