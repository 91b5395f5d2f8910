// Single x87 instructions that the conversion and floating-point routines
// need and that C++ has no exact spelling for, plus an ordering barrier.
// Each works on `long double` in the unit's registers under whatever
// control word is loaded. All are volatile so that none moves across a
// control-word load; the ones that push a register name st(1) as scratch.
#pragma once
#include <cstdint>

namespace System::X87 {

// Keeps the compiler from moving the computation of v across a control-word
// load or a status-word read: v is computed before this point and every use
// after it reads it from here.
inline void Barrier(long double& v) { __asm__ __volatile__("" : "+t"(v)); }

// The status word once v has been computed (its exception flags include
// those of the operations that produced v).
inline std::uint16_t StatusAfter(long double v) {
  std::uint16_t sw;
  __asm__ __volatile__("fnstsw %0" : "=m"(sw) : "f"(v));
  return sw;
}
inline constexpr std::uint16_t kStatusInvalid = 0x0001;
inline constexpr std::uint16_t kStatusOverflow = 0x0008;

// FISTP: integer in the current rounding mode; out of range or NaN gives the
// integer indefinite (0x80000000 / 0x8000000000000000) with invalid masked.
inline std::int32_t StoreInt32(long double v) {
  std::int32_t r;
  __asm__ __volatile__("fistpl %0" : "=m"(r) : "t"(v) : "st");
  return r;
}
inline std::int64_t StoreInt64(long double v) {
  std::int64_t r;
  __asm__ __volatile__("fistpll %0" : "=m"(r) : "t"(v) : "st");
  return r;
}

// FRNDINT: integral value in the current rounding mode.
inline long double RoundToIntegral(long double v) {
  __asm__ __volatile__("frndint" : "+t"(v));
  return v;
}

inline long double SquareRoot(long double v) {
  __asm__ __volatile__("fsqrt" : "+t"(v));
  return v;
}

// FSIN / FCOS; when the unit reports the argument out of its range (C2),
// reduce it modulo 2*pi by partial remainders until the reduction is
// complete and compute again.
#define TAVRIL_X87_PERIODIC(op)   \
  op "\n\t"                         \
     "fnstsw %%ax\n\t"              \
     "testb $4, %%ah\n\t"           \
     "jz 2f\n\t"                    \
     "fldpi\n\t"                    \
     "fadd %%st(0), %%st\n\t"       \
     "fxch %%st(1)\n\t"             \
     "1:\n\t"                       \
     "fprem1\n\t"                   \
     "fnstsw %%ax\n\t"              \
     "testb $4, %%ah\n\t"           \
     "jnz 1b\n\t"                   \
     "fstp %%st(1)\n\t" op "\n\t" \
     "2:"
inline long double Sine(long double v) {
  __asm__ __volatile__(TAVRIL_X87_PERIODIC("fsin") : "+t"(v) : : "eax", "cc", "st(1)");
  return v;
}
inline long double Cosine(long double v) {
  __asm__ __volatile__(TAVRIL_X87_PERIODIC("fcos") : "+t"(v) : : "eax", "cc", "st(1)");
  return v;
}
#undef TAVRIL_X87_PERIODIC

// FPATAN of y / 1.
inline long double ArcTangentOver1(long double y) {
  __asm__ __volatile__("fld1\n\tfpatan" : "+t"(y) : : "st(1)");
  return y;
}

// FYL2X with y = ln 2: ln 2 * log2(v).
inline long double Ln2TimesLog2(long double v) {
  __asm__ __volatile__("fldln2\n\tfxch %%st(1)\n\tfyl2x" : "+t"(v) : : "st(1)");
  return v;
}

// FLDL2E: log2(e) rounded by the current rounding mode.
inline long double Log2E() {
  long double r;
  __asm__ __volatile__("fldl2e" : "=t"(r));
  return r;
}

// F2XM1: 2^v - 1 for -1 <= v <= 1.
inline long double TwoToXMinus1(long double v) {
  __asm__ __volatile__("f2xm1" : "+t"(v));
  return v;
}

// FSCALE: v * 2^trunc(n).
inline long double Scale(long double v, long double n) {
  __asm__ __volatile__("fscale" : "+t"(v) : "u"(n));
  return v;
}

// FWAIT: a pending unmasked exception of the last instruction fires here.
inline void Wait() { __asm__ __volatile__("fwait" ::: "memory"); }

}  // namespace System::X87
