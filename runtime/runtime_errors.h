// Runtime errors reported by error index, and the hook that may turn them
// into exceptions.
#pragma once
#include <cstdint>

namespace System {

// Error indices: the runtime's names for kinds of runtime errors.
enum : std::uint32_t {
  ErrIoError = 0,
  ErrOutOfMemory = 1,
  ErrInvalidPointer = 2,
  ErrDivideByZero = 3,
  ErrRangeCheck = 4,
  ErrIntegerOverflow = 5,
  ErrInvalidOperation = 6,
  ErrZeroDivide = 7,
  ErrOverflow = 8,
  ErrUnderflow = 9,
  ErrInvalidCast = 10,
};

// Called for every runtime error reported as an error index; must not
// return (it raises an exception instead).
using RuntimeErrorFunc = void (*)(std::uint32_t index, const void* address);
extern RuntimeErrorFunc RuntimeErrorHook;

// Runtime error number an index becomes without a hook (index 0: the
// thread's pending I/O error).
std::int32_t RuntimeErrorNumberOfIndex(std::uint32_t index);

// Common path of the index-based errors: the hook if set, else the end of
// the program with the index's runtime error at `address`.
[[noreturn]] void ReportErrorIndex(std::uint32_t index, const void* address);

}  // namespace System
