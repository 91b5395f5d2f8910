#include "runtime/threads.h"

#include <cxxabi.h>

#include <atomic>

#include "runtime/exception_frames.h"
#include "runtime/exports.h"
#include "runtime/fpu_control.h"
#include "runtime/heap.h"
#include "runtime/module_table.h"
#include "runtime/platform/fault_signals.h"
#include "runtime/platform/process.h"
#include "runtime/program.h"
#include "runtime/runtime_thread_variables.h"
#include "runtime/termination.h"

namespace System {
namespace {

struct ThreadStartRecord {
  ThreadFunction function;
  void* parameter;
};

// The sanitizer reports the binding of the forced-unwind object (which has
// no storage) as a null reference; the catch itself is sound.
#if defined(__clang__)
#define TAVRIL_NO_UB_CHECK __attribute__((no_sanitize("undefined")))
#else
#define TAVRIL_NO_UB_CHECK __attribute__((no_sanitize_undefined))
#endif

TAVRIL_NO_UB_CHECK std::uint32_t CallThreadFunction(ThreadFunction function, void* parameter) {
  try {
    return function(parameter);
  } catch (abi::__forced_unwind&) {
    throw;  // the thread is being ended or cancelled
  } catch (...) {
    // A C++ exception that is no raise of this runtime left the thread
    // function: no frame can handle it, which is an unhandled exception.
    TerminateProgram(217, reinterpret_cast<const void*>(function));
  }
}

std::uint32_t ThreadEntry(void* raw) {
  ResetCoprocessor();
  Platform::InstallFaultHandlers();
  ExceptionFrame topLevel;
  InstallTopLevelFrame(&topLevel);
  // Read and release the start record first: if the thread variables cannot
  // be made, the thread ends at once and must not leave the record behind.
  auto* record = static_cast<ThreadStartRecord*>(raw);
  ThreadFunction function = record->function;
  void* parameter = record->parameter;
  TryRelease(record, sizeof(ThreadStartRecord));
  if (ModuleTableHeader* table = ProcessModuleTable()) EnsureThreadSlots(table->perThreadSize);
  // A reused slot still holds what the thread before it left.
  ClearRuntimeThreadVars();
  std::uint32_t result = CallThreadFunction(function, parameter);
  UnlinkExceptionFrame(&topLevel);
  return result;
}

}  // namespace

std::uint32_t StartThread(std::uint32_t, std::uint32_t stackSize, ThreadFunction function, void* parameter,
                          std::uint32_t flags, std::uint32_t* threadId) {
  auto* record = static_cast<ThreadStartRecord*>(AllocateMemory(sizeof(ThreadStartRecord)));
  record->function = function;
  record->parameter = parameter;
  Platform::ApiRet rc = Platform::DosCreateThread(threadId, ThreadEntry, record, flags, stackSize);
  if (rc == Platform::NO_ERROR) {
    std::atomic_ref<std::uint8_t>(ThreadsStarted).store(1, std::memory_order_relaxed);
  } else {
    ReleaseMemory(record, sizeof(ThreadStartRecord));
  }
  return rc;
}

void FinishThread(std::uint32_t result) {
  Platform::DosExit(Platform::EXIT_THREAD, result);
  __builtin_unreachable();
}

std::uint32_t PauseThread(std::uint32_t threadId) { return Platform::DosSuspendThread(threadId); }
std::uint32_t ContinueThread(std::uint32_t threadId) { return Platform::DosResumeThread(threadId); }
std::uint32_t AbortThread(std::uint32_t threadId) { return Platform::DosKillThread(threadId); }
std::uint32_t CurrentThreadId() { return Platform::CurrentThreadId(); }

TAVRIL_EXPORT(2226, "StartThread", Routine, &StartThread);
TAVRIL_EXPORT(2187, "FinishThread", Routine, &FinishThread);
TAVRIL_EXPORT(2210, "PauseThread", Routine, &PauseThread);
TAVRIL_EXPORT(2366, "ContinueThread", Routine, &ContinueThread);
TAVRIL_EXPORT(2259, "AbortThread", Routine, &AbortThread);
TAVRIL_EXPORT(2258, "CurrentThreadId", Routine, &CurrentThreadId);

}  // namespace System
