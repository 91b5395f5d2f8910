// The floating-point functions compiled code calls, computed on the x87
// unit in 80-bit precision. Unless stated otherwise they run under the
// caller's control word: under the default word an invalid operation
// (square root of a negative number, logarithm of 0) traps as the unit
// reports it, before the routine returns.
#pragma once
#include <cstdint>

namespace System {

// Toward zero under control word 0x1F3F; out of the 32-bit range (and NaN)
// gives 0x80000000, the unit's integer indefinite.
std::int32_t TruncateReal(long double x);
// Halves away from zero: x + 0.5 for positive x, else x - 0.5, truncated.
std::int32_t RoundReal(long double x);
// x rounded toward zero to an integral value (control word 0x1F3F).
long double IntegerPart(long double x);
// x - IntegerPart(x).
long double FractionPart(long double x);
long double SquareRoot(long double x);
// Arguments beyond the unit's range (|x| >= 2^63) are reduced modulo 2*pi
// first.
long double Sine(long double x);
long double Cosine(long double x);
long double ArcTangent(long double x);
// ln 2 * log2 x.
long double NaturalLog(long double x);
// e^x under control word 0x133F (overflow gives infinity, no trap):
// 2^t for t = x * log2 e, split into 2^(t - round t) and a scaling by
// 2^round(t). e^+inf = +inf and e^-inf = 0.
long double Exponential(long double x);

}  // namespace System
