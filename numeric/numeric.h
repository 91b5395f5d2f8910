// The numeric library: vector, matrix, linear-system, polynomial, transform,
// integration and differential-equation routines, exported by name with C
// linkage.
//
// Conventions shared by every routine:
//  - elements are doubles; vectors are contiguous from element 0;
//  - matrices are row-major: element (i, j) of a matrix M with leading
//    dimension ld is M[i*ld + j]; each matrix has its own leading dimension;
//  - counts and dimensions are 32-bit signed integers; a count of 0 or below
//    writes nothing (index searches return -1);
//  - running values are held in extended precision and rounded to double
//    when stored; routines that return a floating-point value return it in
//    extended precision;
//  - the routines keep no state and allocate nothing; arithmetic faults
//    (division by zero, overflow, invalid operation) are raised by the x87
//    unit under the caller's control word.
#pragma once
#include <cstdint>

extern "C" {

// ---- Vectors --------------------------------------------------------------

// V[i] := K for i < N (bit-for-bit copy of K).
void KFILLV(double* V, double K, std::int32_t N);
// V[0] := Start, V[i] := V[i-1] + Step, accumulated in extended precision.
void LFILLV(double* V, double Start, double Step, std::int32_t N);
// Sets the N elements of V to +0.0 (all bits zero).
void ZEROV(double* V, std::int32_t N);
// Dest[i] := Source[i] for i = 0 .. N-1, in ascending order.
void COPYV(double* Dest, const double* Source, std::int32_t N);
// Sum of V[0 .. N-1]; 0 for N <= 0.
long double SUMV(const double* V, std::int32_t N);
// Sum of V1[i*Inc1] * V2[i*Inc2] for i < N; 0 for N <= 0.
long double DOTPROD(const double* V1, std::int32_t Inc1, const double* V2, std::int32_t Inc2,
                    std::int32_t N);
// C := A x B for 3-element vectors; C may be A or B.
void CROSSPROD(double* C, const double* A, const double* B);
// C[i] := A[i] + B[i]; C may be A or B (likewise VSUBV, VXV, KXV).
void VADDV(double* C, const double* A, const double* B, std::int32_t N);
// C[i] := A[i] - B[i].
void VSUBV(double* C, const double* A, const double* B, std::int32_t N);
// C[i] := A[i] * B[i].
void VXV(double* C, const double* A, const double* B, std::int32_t N);
// C[i] := K * A[i].
void KXV(double* C, double K, const double* A, std::int32_t N);
// Euclidean length of V; 0 for N <= 0.
long double MAGV(const double* V, std::int32_t N);
// Index of the smallest / largest element, of the element of smallest /
// largest absolute value; the first of equal candidates wins; -1 for N <= 0.
std::int32_t MINVAL(const double* V, std::int32_t N);
std::int32_t MAXVAL(const double* V, std::int32_t N);
std::int32_t MINAVAL(const double* V, std::int32_t N);
std::int32_t MAXAVAL(const double* V, std::int32_t N);
// Scales V so that its elements sum to 1: V[i] := V[i] * (1 / sum).
void NORMALIZE(double* V, std::int32_t N);

// ---- Matrices -------------------------------------------------------------

// A[i][j] := K (bit-for-bit) over Rows x Cols.
void KFILLM(double* A, double K, std::int32_t Rows, std::int32_t Cols, std::int32_t LDA);
// Dest[i][j] := Source[i][j], row by row.
void COPYM(double* Dest, const double* Source, std::int32_t Rows, std::int32_t Cols,
           std::int32_t LDDest, std::int32_t LDSource);
// C[i][j] := K * A[i][j].
void KXM(double* C, double K, const double* A, std::int32_t Rows, std::int32_t Cols,
         std::int32_t LDC, std::int32_t LDA);
// C[i] := row i of A (Cols elements) dotted with B, for i < Rows.
void MXV(double* C, const double* A, const double* B, std::int32_t Rows, std::int32_t Cols,
         std::int32_t LDA);
// C := A * B; A is RowsA x Inner, B is Inner x ColsB. C must not overlap A or B.
void MXM(double* C, const double* A, const double* B, std::int32_t RowsA, std::int32_t Inner,
         std::int32_t ColsB, std::int32_t LDC, std::int32_t LDA, std::int32_t LDB);
// C := A + B and C := A - B, row by row.
void MADDM(double* C, const double* A, const double* B, std::int32_t Rows, std::int32_t Cols,
           std::int32_t LDC, std::int32_t LDA, std::int32_t LDB);
void MSUBM(double* C, const double* A, const double* B, std::int32_t Rows, std::int32_t Cols,
           std::int32_t LDC, std::int32_t LDA, std::int32_t LDB);
// B := transpose of A (A is Rows x Cols). B = A with Rows = Cols transposes
// in place; B = A with Rows != Cols leaves A untouched.
void TRANSPM(double* B, const double* A, std::int32_t Rows, std::int32_t Cols, std::int32_t LDB,
             std::int32_t LDA);
// C := A * transpose(B); A is RowsA x Inner, B is RowsB x Inner.
void MXMT(double* C, const double* A, const double* B, std::int32_t RowsA, std::int32_t Inner,
          std::int32_t RowsB, std::int32_t LDC, std::int32_t LDA, std::int32_t LDB);

// ---- Linear systems -------------------------------------------------------

// LU factorisation with partial pivoting by rows, in place. Pivots[k] is the
// row exchanged with row k at step k, Pivots[N-1] the sign of the
// permutation. Info := 1 when a zero pivot column was met, else 0.
void DECOMP(double* A, std::int32_t* Pivots, std::int32_t N, std::int32_t LDA, std::int32_t* Info);
// Solves A x = B with the factors and pivots of DECOMP; x replaces B.
void SOLVE(const double* A, double* B, const std::int32_t* Pivots, std::int32_t N,
           std::int32_t LDA);
// Replaces A by its inverse (Gauss-Jordan with column pivoting) and stores
// its determinant; Det = 0 reports a singular matrix.
void INVMATR(double* A, std::int32_t N, std::int32_t LDA, std::int32_t* Work, double* Det);
// Tridiagonal factorisation without pivoting; row r of T holds the sub-,
// main and super-diagonal coefficients of equation r. Info := 1 on a zero
// pivot, else 0.
void TMDECOMP(double* T, std::int32_t LDT, std::int32_t N, std::int32_t* Info);
// Solves the tridiagonal system with the factors of TMDECOMP; x replaces B.
void TMSOLVE(const double* T, double* B, std::int32_t LDT, std::int32_t N);

// ---- Statistics -----------------------------------------------------------

// Mean and sample standard deviation (divisor N - 1) of V[0 .. N-1].
void MEANSDEV(const double* V, double* Mean, double* StdDev, std::int32_t N);
// Least-squares line y = Intercept + Slope * x through (X[i], Y[i]), with the
// correlation coefficient and the standard errors of both coefficients.
void LINFIT(const double* X, const double* Y, double* Slope, double* Intercept,
            double* Correlation, double* SlopeError, double* InterceptError, std::int32_t N);

// ==== Polynomials, transforms, integration and differential equations =====
// (declarations of the remaining routines follow below this line)

}  // extern "C"
