// Element-wise matrix routines: KFILLM, COPYM, KXM, MADDM, MSUBM, TRANSPM.
//
// Matrices are row-major with their own leading dimensions. The routines
// work row by row over the Cols leading elements of each row and never
// touch the elements between Cols and the leading dimension. Fills, copies
// and the transpose move bits without the x87 unit.
#include <cstdint>
#include <cstring>

#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::At;

namespace {

void CopyBits(double* dst, const double* src) { std::memcpy(dst, src, sizeof(double)); }

}  // namespace

extern "C" void KFILLM(double* A, double K, std::int32_t Rows, std::int32_t Cols, std::int32_t LDA) {
  for (std::int32_t i = 0; i < Rows; ++i) KFILLV(A + At(i, LDA, 0), K, Cols);
}

extern "C" void COPYM(double* Dest, const double* Source, std::int32_t Rows, std::int32_t Cols,
                      std::int32_t LDDest, std::int32_t LDSource) {
  for (std::int32_t i = 0; i < Rows; ++i) COPYV(Dest + At(i, LDDest, 0), Source + At(i, LDSource, 0), Cols);
}

extern "C" void KXM(double* C, double K, const double* A, std::int32_t Rows, std::int32_t Cols,
                    std::int32_t LDC, std::int32_t LDA) {
  for (std::int32_t i = 0; i < Rows; ++i) KXV(C + At(i, LDC, 0), K, A + At(i, LDA, 0), Cols);
}

extern "C" void MADDM(double* C, const double* A, const double* B, std::int32_t Rows,
                      std::int32_t Cols, std::int32_t LDC, std::int32_t LDA, std::int32_t LDB) {
  for (std::int32_t i = 0; i < Rows; ++i)
    VADDV(C + At(i, LDC, 0), A + At(i, LDA, 0), B + At(i, LDB, 0), Cols);
}

extern "C" void MSUBM(double* C, const double* A, const double* B, std::int32_t Rows,
                      std::int32_t Cols, std::int32_t LDC, std::int32_t LDA, std::int32_t LDB) {
  for (std::int32_t i = 0; i < Rows; ++i)
    VSUBV(C + At(i, LDC, 0), A + At(i, LDA, 0), B + At(i, LDB, 0), Cols);
}

extern "C" void TRANSPM(double* B, const double* A, std::int32_t Rows, std::int32_t Cols,
                        std::int32_t LDB, std::int32_t LDA) {
  if (Rows <= 0 || Cols <= 0) return;
  if (B == A) {
    // In place only for a square matrix, over the leading dimension LDB. A
    // non-square matrix cannot be transposed within its own storage: it is
    // left as it is.
    if (Rows != Cols) return;
    for (std::int32_t k = 0; k + 1 < Rows; ++k)
      for (std::int32_t j = k + 1; j < Rows; ++j) {
        double upper, lower;
        CopyBits(&upper, B + At(k, LDB, j));
        CopyBits(&lower, B + At(j, LDB, k));
        CopyBits(B + At(k, LDB, j), &lower);
        CopyBits(B + At(j, LDB, k), &upper);
      }
    return;
  }
  // Row i of A becomes column i of B; B must not overlap A.
  for (std::int32_t i = 0; i < Rows; ++i)
    for (std::int32_t j = 0; j < Cols; ++j) CopyBits(B + At(j, LDB, i), A + At(i, LDA, j));
}

TAVRIL_EXPORT(24, "KFILLM", Routine, &KFILLM);
TAVRIL_EXPORT(25, "COPYM", Routine, &COPYM);
TAVRIL_EXPORT(26, "KXM", Routine, &KXM);
TAVRIL_EXPORT(29, "MADDM", Routine, &MADDM);
TAVRIL_EXPORT(30, "MSUBM", Routine, &MSUBM);
TAVRIL_EXPORT(31, "TRANSPM", Routine, &TRANSPM);
