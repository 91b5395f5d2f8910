// The checks compiled code calls: I/O result, range, overflow and stack.
#pragma once
#include <cstdint>

namespace System {

// Error index 0 at the caller when the thread's pending I/O error is set.
void CheckIoResult();

// Error index 4 (range check) at the caller.
[[noreturn]] void RangeCheckFailed();

// Error index 5 (integer overflow) at the caller.
[[noreturn]] void OverflowCheckFailed();

// Runtime error 202 at the caller when a frame of `frameSize` bytes plus a
// reserve of 4096 bytes does not fit between the stack pointer and the
// thread's recorded stack base.
void CheckStack(std::uint32_t frameSize);

// The test CheckStack makes, for a stack pointer s and the thread's bounds.
bool StackFrameFits(std::uintptr_t s, std::uint32_t frameSize, std::uintptr_t stackBase, std::uintptr_t stackEnd);

}  // namespace System
