// The per-thread I/O error of the file operations and the codes it holds.
//
// Codes: platform errors 1 to 88 as they are, the platform's "open failed"
// (110) as 2, other platform errors negated; 100 short read, 101 short
// write, 102 file not assigned, 103 file not open, 104 not open for input,
// 105 not open for output, 106 invalid number format.
#pragma once
#include <cstdint>

#include "runtime/runtime_thread_variables.h"

namespace System {

enum : std::int32_t {
  IoShortRead = 100,
  IoShortWrite = 101,
  IoNotAssigned = 102,
  IoNotOpen = 103,
  IoNotOpenForInput = 104,
  IoNotOpenForOutput = 105,
  IoInvalidNumber = 106,
};

// Platform error -> stored code (0 stays 0).
std::int32_t IoErrorOfPlatformError(std::uint32_t rc);

// Returns the calling thread's PendingIoError and sets it to 0.
std::int32_t TakeIoError();

// The calling thread's PendingIoError.
inline std::int32_t& PendingIoErrorOfThread() { return RuntimeThreadVars().pendingIoError; }

// Stores code (when not 0) in PendingIoError; returns it.
inline std::int32_t SetIoError(std::int32_t code) {
  if (code) PendingIoErrorOfThread() = code;
  return code;
}

}  // namespace System
