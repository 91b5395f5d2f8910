// Straightforward implementations of the linear-algebra routines in the
// order of operations that defines their results: one element after the
// other, no blocking. The library's tiled and blocked versions must agree
// with these bit for bit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

namespace NumericTests::Reference {

using Extended = long double;

inline std::ptrdiff_t At(int i, int ld, int j) { return static_cast<std::ptrdiff_t>(i) * ld + j; }

// C[i][j] := sum over p of A[i][p] * B[p][j] (or B[j][p] when transposed).
inline void Product(double* C, const double* A, const double* B, int rows, int inner, int cols, int ldc,
                    int lda, int ldb, bool transposedB) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      Extended s = 0;
      for (int p = 0; p < inner; ++p)
        s += static_cast<Extended>(A[At(i, lda, p)]) * (transposedB ? B[At(j, ldb, p)] : B[At(p, ldb, j)]);
      C[At(i, ldc, j)] = static_cast<double>(s);
    }
}

// Unblocked LU factorisation with partial pivoting by rows.
inline void Decomp(double* A, std::int32_t* pivots, int n, int lda, std::int32_t* info) {
  *info = 0;
  if (n < 1) return;
  pivots[n - 1] = 1;
  for (int k = 0; k < n - 1; ++k) {
    int l = k;
    Extended largest = 0;
    for (int i = k; i < n; ++i) {
      const Extended v = A[At(i, lda, k)] < 0 ? -static_cast<Extended>(A[At(i, lda, k)]) : A[At(i, lda, k)];
      if (v > largest) largest = v, l = i;
    }
    pivots[k] = l;
    if (A[At(l, lda, k)] == 0) {
      *info = 1;
      return;
    }
    if (l != k) {
      for (int j = 0; j < n; ++j) std::swap(A[At(k, lda, j)], A[At(l, lda, j)]);
      pivots[n - 1] = -pivots[n - 1];
    }
    for (int i = k + 1; i < n; ++i) {
      const double m = static_cast<double>(A[At(i, lda, k)] / static_cast<Extended>(A[At(k, lda, k)]));
      A[At(i, lda, k)] = m;
      if (m != 0)
        for (int j = k + 1; j < n; ++j)
          A[At(i, lda, j)] = static_cast<double>(A[At(i, lda, j)] + (-static_cast<Extended>(m)) * A[At(k, lda, j)]);
    }
  }
}

// Unblocked Gauss-Jordan inversion with pivoting by columns; returns Det.
inline double Invert(double* A, int n, int lda, std::int32_t* work) {
  Extended det = 1;
  for (int k = 0; k < n; ++k) {
    int c = k;
    Extended largest = 0;
    for (int j = k; j < n; ++j) {
      const Extended v = A[At(k, lda, j)] < 0 ? -static_cast<Extended>(A[At(k, lda, j)]) : A[At(k, lda, j)];
      if (v > largest) largest = v, c = j;
    }
    work[k] = c;
    if (c != k)
      for (int i = 0; i < n; ++i) std::swap(A[At(i, lda, k)], A[At(i, lda, c)]);
    const double p = A[At(k, lda, k)];
    A[At(k, lda, k)] = 1.0;
    det *= p;
    if (det == 0) return 0.0;
    for (int j = 0; j < n; ++j) A[At(k, lda, j)] = static_cast<double>(A[At(k, lda, j)] / static_cast<Extended>(p));
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const double f = A[At(i, lda, k)];
      if (f == 0) continue;
      A[At(i, lda, k)] = 0.0;
      for (int j = 0; j < n; ++j)
        A[At(i, lda, j)] = static_cast<double>(A[At(i, lda, j)] + (-static_cast<Extended>(f)) * A[At(k, lda, j)]);
    }
  }
  for (int k = n - 2; k >= 0; --k)
    if (work[k] != k) {
      for (int j = 0; j < n; ++j) std::swap(A[At(k, lda, j)], A[At(work[k], lda, j)]);
      det = -det;
    }
  return static_cast<double>(det);
}

}  // namespace NumericTests::Reference
