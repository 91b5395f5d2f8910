// Processes and threads: IDs, the per-thread information block, the
// process-wide critical section, ending threads and the process.
#pragma once
#include <cstdint>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

struct ExceptionRegistration;  // runtime/platform/exceptions.h

// Per-thread information block. The first field is the head of the
// thread's chain of exception registrations.
struct ThreadInfoBlock {
  ExceptionRegistration* exceptionChain = nullptr;
  void* stackBase = nullptr;   // lowest usable stack address
  void* stackEnd = nullptr;    // one past the highest stack address
  std::uint32_t threadId = 0;  // small ID: main thread 1, lowest free reused
  std::uint32_t priority = 0;
};

// The calling thread's block (created on first use).
ThreadInfoBlock* CurrentThreadInfo();

// The calling thread's small ID (assigned on first use for threads the
// layer did not start; released when such a thread ends).
std::uint32_t CurrentThreadId();

std::uint32_t CurrentProcessId();

// The process-wide critical section. Re-entrant for the owning thread.
// While one thread holds it, no other thread can enter it.
void DosEnterCritSec();
void DosExitCritSec();

enum : std::uint32_t { EXIT_THREAD = 0, EXIT_PROCESS = 1 };

// Ends the calling thread or the whole process with `result`.
[[noreturn]] void DosExit(std::uint32_t action, std::uint32_t result);

// Runs before the process ends through DosExit (restoring the terminal and
// similar); the last registered runs first. At most 16 callbacks.
bool AddProcessEndCallback(void (*callback)());

// Runs the process-end callbacks now (once per process); for ends that do
// not go through DosExit, such as a fatal signal's default action.
void RunProcessEndCallbacks();

// Thread creation. The start routine receives the argument; its return
// value is the thread's result.
using ThreadStart = std::uint32_t (*)(void* argument);
enum : std::uint32_t { CREATE_READY = 0, CREATE_SUSPENDED = 1, STACK_SPARSE = 0, STACK_COMMITTED = 2 };
ApiRet DosCreateThread(std::uint32_t* tid, ThreadStart start, void* argument, std::uint32_t flags,
                       std::uint32_t stackSize);

// Suspends a thread (the call returns once it stands still), lets it run
// again, or asks it to end at its next cancellation point (a wait, a sleep,
// blocking I/O): a thread that only computes is not ended. Suspension does
// not count: one resume undoes any number of suspends. A thread created
// suspended runs when it is resumed. ERROR_INVALID_THREADID for an ID no
// live thread holds.
ApiRet DosSuspendThread(std::uint32_t tid);
ApiRet DosResumeThread(std::uint32_t tid);
ApiRet DosKillThread(std::uint32_t tid);

enum : std::uint32_t { DCWW_WAIT = 0, DCWW_NOWAIT = 1 };
// Waits for the thread *tid to end (tid 0 = any thread the layer started).
// ERROR_INVALID_THREADID for an unknown ID, ERROR_BUSY with DCWW_NOWAIT
// while it still runs. *tid receives the ID that ended.
ApiRet DosWaitThread(std::uint32_t* tid, std::uint32_t option);

// Application type of a program file (the FAPPTYP_* bits). Programs on this
// platform are text-mode programs unless declared otherwise.
enum : std::uint32_t { FAPPTYP_NOTWINDOWCOMPAT = 1, FAPPTYP_WINDOWCOMPAT = 2, FAPPTYP_WINDOWAPI = 3 };
ApiRet DosQueryAppType(const char* programName, std::uint32_t* type);
// Declares the type this process reports for its own program file.
void SetProgramApplicationType(std::uint32_t type);

// The full path of the running program's file (UTF-8 host path converted to
// CP437), written zero-terminated into out; returns its length or 0.
std::uint32_t QueryProgramPath(char* out, std::uint32_t cap);

}  // namespace System::Platform
