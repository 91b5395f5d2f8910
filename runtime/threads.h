// Threads started through the runtime: each gets a reset coprocessor, an
// outermost exception frame that turns unhandled exceptions into runtime
// errors, an alternate signal stack for processor exceptions and its slot
// of thread variables.
#pragma once
#include <cstdint>

namespace System {

// A thread function: its result is the thread's end code.
using ThreadFunction = std::uint32_t (*)(void* parameter);

// Creation flags, passed to the platform unchanged.
enum : std::uint32_t { ThreadStartSuspended = 1, ThreadCommitStack = 2 };

// Starts `function(parameter)` on a new thread and stores its ID at
// `threadId` before the thread can run. Returns the platform's code (0 =
// success). `reserved` is ignored.
std::uint32_t StartThread(std::uint32_t reserved, std::uint32_t stackSize, ThreadFunction function, void* parameter,
                          std::uint32_t flags, std::uint32_t* threadId);

// Ends the calling thread with `result`; exit procedures do not run.
[[noreturn]] void FinishThread(std::uint32_t result);

// Suspend, resume and kill (deferred: the thread ends at its next wait,
// sleep or blocking call). Platform codes.
std::uint32_t PauseThread(std::uint32_t threadId);
std::uint32_t ContinueThread(std::uint32_t threadId);
std::uint32_t AbortThread(std::uint32_t threadId);

// The calling thread's ID (main thread 1).
std::uint32_t CurrentThreadId();

}  // namespace System
