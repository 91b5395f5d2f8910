// Helpers shared by the numeric routines for extended-precision arithmetic
// on the x87 unit.
//
// The routines hold running values in `Extended` (the 80-bit x87 format) and
// round to double only where a value is stored. Three properties of the unit
// shape these helpers:
//  - comparisons must be ordered, so that a NaN operand raises the invalid
//    operation trap; compilers emit quiet compares for == and != (and clang
//    for every relation), so the comparisons are written as fcomi here;
//  - an overflowing store to a double writes nothing and leaves its trap
//    pending until the next x87 instruction, which may never come in the
//    caller's SSE code; a routine therefore stores computed values with
//    Store and ends with Fence() (or stores its last value with
//    StoreFenced), so the trap fires inside the routine;
//  - copies must not pass through the unit: loading a signalling NaN traps,
//    so plain copies of doubles stay integer/SSE moves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

#include "runtime/fpu_control.h"

namespace Numeric {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the numeric routines need the x87 80-bit format");

// Offset of element (i, j) of a row-major matrix with leading dimension ld.
// Computed in ptrdiff_t: the 32-bit product overflows for large matrices.
inline std::ptrdiff_t At(std::int32_t i, std::int32_t ld, std::int32_t j) {
  return static_cast<std::ptrdiff_t>(i) * ld + j;
}

// a < b as an ordered comparison: a NaN operand raises invalid operation.
// Unordered operands under a masked control word compare false.
inline bool Less(Extended a, Extended b) {
  bool above;
  // st(0) = b, st(1) = a; "above" is CF = 0 and ZF = 0, i.e. b > a and ordered.
  __asm__ __volatile__("fcomip %%st(1), %%st" : "=@cca"(above) : "t"(b), "u"(a) : "st");
  return above;
}

// a > b as an ordered comparison.
inline bool Greater(Extended a, Extended b) { return Less(b, a); }

// x = 0 (either sign) as an ordered comparison: a NaN raises invalid
// operation, and compares unequal to zero under a masked control word.
inline bool IsZero(Extended x) {
  bool zero, ordered;
  __asm__ __volatile__("fldz\n\tfcomip %%st(1), %%st" : "=@ccz"(zero), "=@ccnp"(ordered) : "t"(x));
  return zero && ordered;
}

// a = b as an ordered comparison.
inline bool Equal(Extended a, Extended b) { return !Less(a, b) && !Less(b, a); }

inline Extended Abs(Extended x) { return __builtin_fabsl(x); }

// The unit's square root: a negative operand raises invalid operation. No
// library call, no errno.
inline Extended SquareRoot(Extended x) {
  __asm__ __volatile__("fsqrt" : "+t"(x));
  return x;
}

// Delivers a trap left pending by the last x87 instruction (e.g. an
// overflowing store). The memory clobber keeps earlier stores before it.
inline void Fence() { System::FpWait(); }

// Rounds v to double and stores it straight from the x87 unit. An overflow
// leaves *dst unchanged, with the trap pending until the next x87
// instruction (or Fence()). A plain conversion may instead be compiled as a
// store to a temporary that is then copied to *dst, and the copy would
// write a stale value before the trap arrives (seen with clang and
// AddressSanitizer); every computed element is therefore stored with this.
inline void Store(double* dst, Extended v) {
  __asm__ __volatile__("fstpl %0" : "=m"(*dst) : "t"(v) : "st");
}

// Rounds v to double, stores it and delivers its trap at once: an overflow
// leaves *dst unchanged and faults here, before anything else is stored.
inline void StoreFenced(double* dst, Extended v) {
  __asm__ __volatile__("fstpl %0\n\tfwait" : "=m"(*dst) : "t"(v) : "st", "memory");
}

}  // namespace Numeric
