// Two-dimensional fast Fourier transform: every row in place, then every
// column through a work vector.
#include <algorithm>

#include "numeric/extended.h"
#include "numeric/fft_kernel.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

using Numeric::Fft::Index;

extern "C" void FFT2D(NumericComplex* Data, NumericComplex* Work, std::int32_t MRows,
                      std::int32_t MCols, std::int32_t LD, std::int32_t Flag) {
  if (MRows < 0 || MRows > 30 || MCols < 0 || MCols > 30) return;
  const Index rows = Index{1} << MRows;
  const Index cols = Index{1} << MCols;
  // The twiddle factors of the short stages, shared by all rows and columns.
  const Numeric::Fft::SmallTable table(std::min(std::max(rows, cols), Numeric::Fft::kSmall));
  for (Index i = 0; i < rows; ++i) Numeric::Fft::Transform(Data + i * LD, MCols, Flag, table);
  for (Index j = 0; j < cols; ++j) {
    for (Index i = 0; i < rows; ++i) Work[i] = Data[i * LD + j];
    Numeric::Fft::Transform(Work, MRows, Flag, table);
    for (Index i = 0; i < rows; ++i) Data[i * LD + j] = Work[i];
  }
}

TAVRIL_EXPORT(43, "FFT2D", Routine, &FFT2D);
