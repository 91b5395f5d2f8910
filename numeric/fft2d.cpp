// Two-dimensional fast Fourier transform: every row in place, then every
// column through a work vector.
#include "numeric/extended.h"
#include "numeric/numeric.h"
#include "runtime/exports.h"

extern "C" void FFT2D(NumericComplex* Data, NumericComplex* Work, std::int32_t MRows,
                      std::int32_t MCols, std::int32_t LD, std::int32_t Flag) {
  if (MRows < 0 || MRows > 30 || MCols < 0 || MCols > 30) return;
  const std::ptrdiff_t rows = std::ptrdiff_t{1} << MRows;
  const std::ptrdiff_t cols = std::ptrdiff_t{1} << MCols;
  for (std::ptrdiff_t i = 0; i < rows; ++i) FFTC(Data + i * LD, MCols, Flag);
  for (std::ptrdiff_t j = 0; j < cols; ++j) {
    for (std::ptrdiff_t i = 0; i < rows; ++i) Work[i] = Data[i * LD + j];
    FFTC(Work, MRows, Flag);
    for (std::ptrdiff_t i = 0; i < rows; ++i) Data[i * LD + j] = Work[i];
  }
}

TAVRIL_EXPORT(43, "FFT2D", Routine, &FFT2D);
