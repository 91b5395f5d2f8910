// Matrix products: MXV, MXM, MXMT.
//
// Every output element is one dot product: a running extended-precision
// sum over the inner index in ascending order, started at 0 and rounded
// once when stored. The loops are tiled for the caches and registers, but
// each element still sees exactly that sequence of additions, so the
// results are bit-identical to computing one element after the other:
//  - four output columns share each load of an element of A (four
//    independent sums in x87 registers);
//  - the four columns of B are packed, one block of the inner dimension
//    at a time, into a small stack panel, so the strided walk down B
//    becomes a contiguous one;
//  - between blocks of the inner dimension the partial sums wait, still in
//    extended precision, in a stack buffer for a block of rows of A; those
//    rows stay in cache while every column block of the output is swept.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::At;
using Numeric::Extended;

namespace {

constexpr std::int32_t kWidth = 4;      // output columns per register tile
constexpr std::int32_t kDepth = 256;    // inner indices per packed panel
constexpr std::int32_t kRowBlock = 64;  // rows of A kept hot per sweep

// sums[k] += a[p] * panel[p][k] for p < depth, k < W, in ascending p.
template <std::int32_t W>
void AccumulateRow(const double* a, const double* panel, std::int32_t depth, Extended* sums) {
  Extended s0 = sums[0];
  Extended s1 = W > 1 ? sums[1] : 0;
  Extended s2 = W > 2 ? sums[2] : 0;
  Extended s3 = W > 3 ? sums[3] : 0;
  for (std::int32_t p = 0; p < depth; ++p) {
    const Extended x = a[p];
    const double* b = panel + static_cast<std::ptrdiff_t>(p) * kWidth;
    s0 += x * b[0];
    if constexpr (W > 1) s1 += x * b[1];
    if constexpr (W > 2) s2 += x * b[2];
    if constexpr (W > 3) s3 += x * b[3];
  }
  sums[0] = s0;
  if constexpr (W > 1) sums[1] = s1;
  if constexpr (W > 2) sums[2] = s2;
  if constexpr (W > 3) sums[3] = s3;
}

// C[i][j] := sum over p of A[i][p] * b(p, j) for i < rows, j < cols. The
// gather fills panel[p][k] (row length kWidth) with b(p0 + p, j0 + k) for
// p < depth, k < width.
template <class Gather>
void Product(double* C, const double* A, std::int32_t rows, std::int32_t inner, std::int32_t cols,
             std::int32_t LDC, std::int32_t LDA, Gather gather) {
  if (rows <= 0 || cols <= 0 || inner < 0) return;
  alignas(64) double panel[kDepth * kWidth];
  Extended partial[kRowBlock * kWidth];
  for (std::int32_t i0 = 0; i0 < rows; i0 += kRowBlock) {
    const std::int32_t height = std::min(kRowBlock, rows - i0);
    for (std::int32_t j0 = 0; j0 < cols; j0 += kWidth) {
      const std::int32_t width = std::min(kWidth, cols - j0);
      std::fill(partial, partial + height * kWidth, Extended(0));
      for (std::int32_t p0 = 0; p0 < inner; p0 += kDepth) {
        const std::int32_t depth = std::min(kDepth, inner - p0);
        gather(panel, p0, depth, j0, width);
        for (std::int32_t i = 0; i < height; ++i) {
          const double* a = A + At(i0 + i, LDA, p0);
          Extended* sums = partial + i * kWidth;
          switch (width) {
            case 4: AccumulateRow<4>(a, panel, depth, sums); break;
            case 3: AccumulateRow<3>(a, panel, depth, sums); break;
            case 2: AccumulateRow<2>(a, panel, depth, sums); break;
            default: AccumulateRow<1>(a, panel, depth, sums); break;
          }
        }
      }
      for (std::int32_t i = 0; i < height; ++i) {
        double* c = C + At(i0 + i, LDC, j0);
        for (std::int32_t k = 0; k < width; ++k) Numeric::Store(&c[k], partial[i * kWidth + k]);
      }
    }
  }
  Numeric::Fence();
}

}  // namespace

extern "C" void MXV(double* C, const double* A, const double* B, std::int32_t Rows, std::int32_t Cols,
                    std::int32_t LDA) {
  if (Rows <= 0 || Cols < 0) return;
  // Four rows at a time share each load of B: four independent sums.
  std::int32_t i = 0;
  for (; i + 4 <= Rows; i += 4) {
    const double* a0 = A + At(i, LDA, 0);
    const double* a1 = A + At(i + 1, LDA, 0);
    const double* a2 = A + At(i + 2, LDA, 0);
    const double* a3 = A + At(i + 3, LDA, 0);
    Extended s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (std::int32_t p = 0; p < Cols; ++p) {
      const Extended b = B[p];
      s0 += b * a0[p];
      s1 += b * a1[p];
      s2 += b * a2[p];
      s3 += b * a3[p];
    }
    Numeric::Store(&C[i], s0);
    Numeric::Store(&C[i + 1], s1);
    Numeric::Store(&C[i + 2], s2);
    Numeric::Store(&C[i + 3], s3);
  }
  for (; i < Rows; ++i) Numeric::Store(&C[i], DOTPROD(A + At(i, LDA, 0), 1, B, 1, Cols));
  Numeric::Fence();
}

extern "C" void MXM(double* C, const double* A, const double* B, std::int32_t RowsA, std::int32_t Inner,
                    std::int32_t ColsB, std::int32_t LDC, std::int32_t LDA, std::int32_t LDB) {
  // Column j of B, walked with stride LDB.
  Product(C, A, RowsA, Inner, ColsB, LDC, LDA,
          [=](double* panel, std::int32_t p0, std::int32_t depth, std::int32_t j0, std::int32_t width) {
            for (std::int32_t p = 0; p < depth; ++p) {
              const double* b = B + At(p0 + p, LDB, j0);
              for (std::int32_t k = 0; k < width; ++k) panel[p * kWidth + k] = b[k];
            }
          });
}

extern "C" void MXMT(double* C, const double* A, const double* B, std::int32_t RowsA, std::int32_t Inner,
                     std::int32_t RowsB, std::int32_t LDC, std::int32_t LDA, std::int32_t LDB) {
  // Row j of B, walked with increment 1.
  Product(C, A, RowsA, Inner, RowsB, LDC, LDA,
          [=](double* panel, std::int32_t p0, std::int32_t depth, std::int32_t j0, std::int32_t width) {
            for (std::int32_t k = 0; k < width; ++k) {
              const double* b = B + At(j0 + k, LDB, p0);
              for (std::int32_t p = 0; p < depth; ++p) panel[p * kWidth + k] = b[p];
            }
          });
}

TAVRIL_EXPORT(27, "MXV", Routine, &MXV);
TAVRIL_EXPORT(28, "MXM", Routine, &MXM);
TAVRIL_EXPORT(32, "MXMT", Routine, &MXMT);
