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

// A complex number: real part, then imaginary part. Complex vectors and
// polynomial coefficients (ascending powers) are arrays of these.
struct NumericComplex {
  double re;
  double im;
};

// Functions supplied by the client. Floating-point results are returned in
// extended precision.
// f(x), integrated by ROMBERG.
typedef long double (*NumericIntegrand)(double x);
// The slope y' = f(x, y) of an ordinary differential equation.
typedef long double (*NumericDerivative)(double x, double y);
// Stores the N values f(X) of a system of equations into F.
typedef void (*NumericSystem)(double* X, double* F, std::int32_t N);
// Stores the N x N Jacobian of the system at X into J (row i = equation i,
// column j = variable j, leading dimension LDJ); F holds f(X).
typedef void (*NumericJacobian)(double* X, double* F, double* J, std::int32_t LDJ, std::int32_t N);
// Returns a block of at least Size bytes; must not fail.
typedef void* (*NumericAllocate)(std::int32_t Size);
// Releases a block obtained from the matching allocation function.
typedef void (*NumericRelease)(void* Block);
// Progress report of NEWTON: 0 start, 1/2 before/after a Jacobian, 3 after
// a factorisation (value: iteration), 4 scaled residual of the start point,
// 5 scaled residual of a trial point.
typedef void (*NumericMonitor)(std::int32_t Code, double Value);

// ---- Real polynomials (C[k] is the coefficient of x^k, N the degree) ------

// p(X) by Horner's scheme; C[0] for N = 0, 0 for N < 0.
long double POLY87(const double* C, double X, std::int32_t N);
// p'(X); 0 for N <= 0.
long double POLYDER(const double* C, double X, std::int32_t N);

// ---- Complex polynomials --------------------------------------------------

// Improves the root estimate *X of the polynomial A of degree M by Laguerre's
// method (at most 80 steps); *X is stored after every step. M < 1: nothing.
void LAGUERRE(const NumericComplex* A, NumericComplex* X, std::int32_t M);
// All M roots of A (degree M), sorted by ascending real part, into Roots.
// W (M + 1 elements) is work space; A is left unchanged. M < 1: nothing.
void FINDROOTS(const NumericComplex* A, NumericComplex* W, NumericComplex* Roots, std::int32_t M);
// Divides U (NU coefficients) by V (NV coefficients): U = Q*V + R. Q and R
// need room for NU coefficients: Q[0 .. NU-NV] is the quotient, R[0 .. NV-2]
// the remainder, R[NV-1] = 0 and R[NV ..] keep U's leading coefficients.
// NU < NV: Q := 0 and R := U. NV < 1: nothing.
void POLDIV(NumericComplex* Q, const NumericComplex* U, const NumericComplex* V,
            NumericComplex* R, std::int32_t NU, std::int32_t NV);
// P := A*B, NA + NB - 1 coefficients. P must not overlap A or B. NA < 1 or
// NB < 1: nothing.
void POLMUL(NumericComplex* P, const NumericComplex* A, const NumericComplex* B, std::int32_t NA,
            std::int32_t NB);

// ---- Nonlinear systems ----------------------------------------------------

// Solves f(X) = 0 (N equations, N unknowns) by damped Newton iteration with
// step halving. J (N x N, leading dimension LDJ) is work space. Jac may be
// null (forward differences are used), Monitor may be null (called only when
// Trace > 0). Iter := iterations done; it equals MaxIter also when a
// Jacobian was singular, in which case X keeps the starting point. The work
// vectors come from Allocate and go back to Release, also when a callback or
// an arithmetic fault ends the call. N < 1: Iter := 0 and nothing else.
void NEWTON(double* X, double* J, NumericSystem F, NumericJacobian Jac, std::int32_t N,
            std::int32_t MaxIter, std::int32_t LDJ, std::int32_t* Iter, double MaxStep, double Tol,
            std::int32_t Reserved, std::int32_t Trace, NumericAllocate Allocate,
            NumericRelease Release, NumericMonitor Monitor);
// F := f(X) and J := the forward-difference Jacobian at X (step 1e-7*X[j],
// or 1e-7 where X[j] = 0). X is unchanged on return. N < 1: nothing.
void FDJACOBIAN(double* X, double* F, double* J, NumericSystem Fn, std::int32_t LDJ, std::int32_t N,
                NumericAllocate Allocate, NumericRelease Release);

// ---- Fast Fourier transform -----------------------------------------------

// In-place transform of the 2^M values of Data. Flag != 0: forward,
// X[k] = (1/N) sum x[n] e^(-2 pi i nk/N); Flag = 0: inverse, unscaled,
// X[k] = sum x[n] e^(+2 pi i nk/N). M < 0 or M > 30: nothing.
void FFTC(NumericComplex* Data, std::int32_t M, std::int32_t Flag);
// In-place 2-D transform of a 2^MRows x 2^MCols matrix (leading dimension LD
// in complex elements): FFTC on every row, then on every column through Work
// (2^MRows values). MRows or MCols outside 0 .. 30: nothing.
void FFT2D(NumericComplex* Data, NumericComplex* Work, std::int32_t MRows, std::int32_t MCols,
           std::int32_t LD, std::int32_t Flag);

// ---- Integration and differential equations -------------------------------

// Integral of F from A to B by Romberg's method (at most 16384 intervals,
// absolute tolerance Tol). *Error := 0, or 1 without convergence (the last
// estimate is returned).
long double ROMBERG(double A, double B, double Tol, std::int32_t* Error, NumericIntegrand F);
// Y[i] := y(X0 + i*H) for i = 0 .. N with y(X0) = Y0: three Runge-Kutta
// steps, then Milne's predictor and Hamming's corrector. Writes only
// Y[0 .. N]; N < 0: nothing.
void HAMMDE(std::int32_t N, double* Y, double Y0, double X0, double H, NumericDerivative F);
// y(X + H) from y(X) = Y by one classical Runge-Kutta step.
long double RK4STEP(double Y, double X, double H, NumericDerivative F);

}  // extern "C"
