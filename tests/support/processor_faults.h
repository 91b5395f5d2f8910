// Ways to make the processor itself report a fault, for the tests of the
// fault machinery: an access through an unmapped address (not nil, so the
// undefined-behaviour sanitizer lets the processor see it) and the
// processor's own integer division (a C++ division by zero would be caught
// by the sanitizer first). Out of line, so the fault happens in a call.
#pragma once

namespace TestSupport {

inline int* volatile kUnmapped = reinterpret_cast<int*>(8);

[[gnu::noinline]] inline int ReadThrough(int* p) {
  volatile int* q = p;
  return *q;
}

[[gnu::noinline]] inline void WriteThrough(int* p) {
  volatile int* q = p;
  *q = 1;
}

[[gnu::noinline]] inline int DivideInt(int a, int b) {
  int q;
  __asm__ __volatile__("cltd\n\tidivl %2" : "=a"(q) : "0"(a), "r"(b) : "rdx", "cc");
  return q;
}

}  // namespace TestSupport
