// The runtime's own thread variables. Their template lives in the runtime
// module's thread-variable template; each thread works on its own copy.
#pragma once
#include <atomic>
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

// Each thread keeps the address of its copy until the module table's
// per-thread area or its records change (the generation moves on). The
// runtime reaches its variables on every I/O call, so the check is inline.
struct RuntimeThreadVarsCache {
  std::uint32_t generation;
  RuntimeThreadVariables* address;
};
extern std::atomic<std::uint32_t> RuntimeThreadVarsGeneration;
extern constinit thread_local RuntimeThreadVarsCache RuntimeThreadVarsCached
    [[gnu::tls_model("initial-exec")]];
// Looks the address up in the module table and caches it.
RuntimeThreadVariables& RefreshRuntimeThreadVars();

// The calling thread's copy.
// (The thread-local is named directly, not through a reference: g++'s
// null-pointer check of a reference to a thread-local can test stale flags.)
inline RuntimeThreadVariables& RuntimeThreadVars() {
  if (RuntimeThreadVarsCached.generation == RuntimeThreadVarsGeneration.load(std::memory_order_acquire))
    return *RuntimeThreadVarsCached.address;
  return RefreshRuntimeThreadVars();
}

// Clears the runtime's own variables of the calling thread (a reused slot
// must not hand a pending I/O error or an exception list to a new thread).
void ClearRuntimeThreadVars();

}  // namespace System
