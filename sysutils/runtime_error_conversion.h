// Runtime errors become exception objects: the hook the standard utilities
// install for runtime errors reported by error index, the I/O error object
// and the one out-of-memory object.
#pragma once
#include <cstdint>

namespace SysUtils {

class EInOutError;
class EOutOfMemory;

// The one EOutOfMemory object, made at start-up and never released.
extern EOutOfMemory* OutOfMemoryInstance;

// Makes OutOfMemoryInstance (once).
void CreateOutOfMemoryInstance();

// Raises the exception object of error index `index` at `address`: the
// out-of-memory object for 1, the error map's class and message for 2 to
// 15, an I/O error object for 0 and anything above 15. Never returns.
[[noreturn]] void RuntimeErrorToException(std::uint32_t index, const void* address);

// An EInOutError for the calling thread's pending I/O error, which it
// clears.
EInOutError* MakeInOutError();

// Raises OutOfMemoryInstance at the caller.
[[noreturn]] void RaiseOutOfMemory();

}  // namespace SysUtils
