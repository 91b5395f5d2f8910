/*
 * Entry points that compiled code calls to make or report a check. The I/O, range and overflow
 * routines report an error index through ReportErrorIndex at their own return address, which is
 * the place in the compiled caller; noinline keeps that address from shifting into an inlined
 * frame. CheckStack compares the current stack pointer with the thread's recorded bounds and ends
 * the program with 202 when the frame would not fit.
 */
#include "runtime/runtime_checks.h"

#include "runtime/exports.h"
#include "runtime/platform/process.h"
#include "runtime/runtime_errors.h"
#include "runtime/runtime_thread_variables.h"
#include "runtime/termination.h"

namespace System {

__attribute__((noinline)) void CheckIoResult() {
  if (RuntimeThreadVars().pendingIoError != 0) ReportErrorIndex(ErrIoError, __builtin_return_address(0));
}

__attribute__((noinline)) void RangeCheckFailed() { ReportErrorIndex(ErrRangeCheck, __builtin_return_address(0)); }

__attribute__((noinline)) void OverflowCheckFailed() {
  ReportErrorIndex(ErrIntegerOverflow, __builtin_return_address(0));
}

bool StackFrameFits(std::uintptr_t s, std::uint32_t n, std::uintptr_t stackBase, std::uintptr_t stackEnd) {
  constexpr std::uintptr_t kReserve = 4096;
  // Also keeps s - n - kReserve from wrapping below zero.
  if (n + kReserve >= s) return false;
  // A stackEnd of 0 means no upper bound is checked.
  if (stackEnd && s >= stackEnd) return false;
  // Example: s = 0x10000, n = 0x2000, base = 0xB000 gives 0xD000 >= 0xB000, so the frame fits.
  return s - n - kReserve >= stackBase;
}

__attribute__((noinline)) void CheckStack(std::uint32_t frameSize) {
  std::uintptr_t s;
  // Reads rsp directly, so this routine is tied to x86-64.
  __asm__ __volatile__("mov %%rsp, %0" : "=r"(s));
  Platform::ThreadInfoBlock* tib = Platform::CurrentThreadInfo();
  if (!StackFrameFits(s, frameSize, reinterpret_cast<std::uintptr_t>(tib->stackBase),
                      reinterpret_cast<std::uintptr_t>(tib->stackEnd))) {
    TerminateProgram(202, __builtin_return_address(0));
  }
}

TAVRIL_EXPORT(2191, "CheckIoResult", Routine, &CheckIoResult);
TAVRIL_EXPORT(2316, "RangeCheckFailed", Routine, &RangeCheckFailed);
TAVRIL_EXPORT(2325, "OverflowCheckFailed", Routine, &OverflowCheckFailed);
TAVRIL_EXPORT(2275, "CheckStack", Routine, &CheckStack);

}  // namespace System
