/*
 * Wraps single x87 operations as the exported floating-point routines. The truncating routines and
 * Exponential load a temporary control word through ControlWordScope, which restores the caller's
 * word on return. The others run under the caller's word and end with a wait, so an unmasked
 * exception raised by the operation fires inside the routine.
 */
#include "runtime/float_functions.h"

#include "runtime/exports.h"
#include "runtime/fpu_control.h"
#include "runtime/x87_instructions.h"

namespace System {

std::int32_t TruncateReal(long double x) {
  ControlWordScope truncation(TruncationControlWord);
  X87::Barrier(x);
  return X87::StoreInt32(x);
}

// A quiet comparison: a NaN argument gives the indefinite, not a trap.
std::int32_t RoundReal(long double x) {
  // Examples: 2.5 becomes 3.0 and truncates to 3; -2.5 becomes -3.0 and gives -3; 0 goes to -0.5
  // and truncates to 0.
  return TruncateReal(__builtin_isgreater(x, 0.0L) ? x + 0.5L : x - 0.5L);
}

// Rounds toward zero: -2.7 gives -2 and 2.7 gives 2.
long double IntegerPart(long double x) {
  ControlWordScope truncation(TruncationControlWord);
  X87::Barrier(x);
  long double r = X87::RoundToIntegral(x);
  X87::Barrier(r);
  return r;
}

long double FractionPart(long double x) {
  // Runs under the caller's word, because IntegerPart's scope has already ended. Example: -2.7
  // gives -0.7.
  long double r = x - IntegerPart(x);
  X87::Barrier(r);
  X87::Wait();
  return r;
}

long double SquareRoot(long double x) {
  long double r = X87::SquareRoot(x);
  X87::Wait();
  return r;
}

long double Sine(long double x) {
  long double r = X87::Sine(x);
  X87::Wait();
  return r;
}

long double Cosine(long double x) {
  long double r = X87::Cosine(x);
  X87::Wait();
  return r;
}

long double ArcTangent(long double x) {
  long double r = X87::ArcTangentOver1(x);
  X87::Wait();
  return r;
}

long double NaturalLog(long double x) {
  long double r = X87::Ln2TimesLog2(x);
  X87::Wait();
  return r;
}

long double Exponential(long double x) {
  ControlWordScope conversion(ConversionControlWord);
  X87::Barrier(x);
  // For infinite x, t - round(t) would be inf - inf (NaN); the limits are exact.
  if (__builtin_isinf_sign(x)) return x > 0 ? x : 0.0L;
  long double t = x * X87::Log2E();
  // Under round to nearest, t - n lies within -0.5..0.5, inside the range the 2^x - 1 operation
  // accepts. Example: x = 1 gives t = 1.4427 and n = 1; 2^0.4427 = 1.3591, scaled by 2 to 2.7183.
  long double n = X87::RoundToIntegral(t);
  long double r = X87::Scale(X87::TwoToXMinus1(t - n) + 1, n);
  X87::Barrier(r);
  return r;
}

TAVRIL_EXPORT(2291, "TruncateReal", Routine, &TruncateReal);
TAVRIL_EXPORT(2279, "RoundReal", Routine, &RoundReal);
TAVRIL_EXPORT(2190, "IntegerPart", Routine, &IntegerPart);
TAVRIL_EXPORT(2346, "FractionPart", Routine, &FractionPart);
TAVRIL_EXPORT(2287, "SquareRoot", Routine, &SquareRoot);
TAVRIL_EXPORT(2186, "Sine", Routine, &Sine);
TAVRIL_EXPORT(2154, "Cosine", Routine, &Cosine);
TAVRIL_EXPORT(2376, "ArcTangent", Routine, &ArcTangent);
TAVRIL_EXPORT(2345, "NaturalLog", Routine, &NaturalLog);
TAVRIL_EXPORT(2193, "Exponential", Routine, &Exponential);

}  // namespace System
