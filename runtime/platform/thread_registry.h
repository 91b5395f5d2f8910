// The layer's own view of the threads it knows: native handles by small ID
// and the start gate of threads created suspended. For the platform's
// thread services only.
#pragma once
#include <pthread.h>

#include <cstdint>

namespace System::Platform::detail {

// The native handle of the live thread with this ID; false if none.
bool LiveThreadHandle(std::uint32_t id, pthread_t* handle);

// Lets a thread created suspended run; false when it was not waiting there.
bool OpenStartGate(std::uint32_t id);

// Ends a thread created suspended before it runs; false when it was not
// waiting there.
bool KillAtStartGate(std::uint32_t id);

// True while a thread created suspended has not been resumed yet.
bool IsStartGateClosed(std::uint32_t id);

}  // namespace System::Platform::detail
