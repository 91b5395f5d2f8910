// The runtime's own thread variables. Their template lives in the runtime
// module's thread-variable template; each thread works on its own copy.
#pragma once
#include <cstdint>

namespace System {

struct ActiveExceptionEntry;

struct RuntimeThreadVariables {
  std::int32_t pendingIoError;   // I/O error of the last failed operation
  std::uint32_t fileOpenMode;    // open mode for existing typed/untyped files
  std::uint32_t textReadMode;    // 0 stands for 0x40
  std::uint32_t textWriteMode;   // 0 stands for 0x42
  ActiveExceptionEntry* activeExceptionList;  // innermost exception handled
  std::uint32_t randomState[2];  // reserved for per-thread generators
  unsigned char reserved[32];    // room for later runtime thread variables
};

// The template (compiled code names thread variables by these addresses).
extern RuntimeThreadVariables RuntimeThreadTemplate;

// The calling thread's copy.
RuntimeThreadVariables& RuntimeThreadVars();

// Clears the runtime's own variables of the calling thread (a reused slot
// must not hand a pending I/O error or an exception list to a new thread).
void ClearRuntimeThreadVars();

}  // namespace System
