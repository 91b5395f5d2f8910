// Memory regions from the system: private regions and named shared regions.
#pragma once
#include <cstdint>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

enum : std::uint32_t {
  PAG_READ = 0x01,
  PAG_WRITE = 0x02,
  PAG_EXECUTE = 0x04,
  PAG_GUARD = 0x08,
  PAG_COMMIT = 0x10,
  OBJ_TILE = 0x40,
  OBJ_GETTABLE = 0x100,
  OBJ_GIVEABLE = 0x200,
};

// Allocates a region of at least `size` bytes (rounded up to whole pages),
// zero-filled. Without PAG_COMMIT the region is only reserved.
ApiRet DosAllocMem(void** base, std::uint32_t size, std::uint32_t flags);

// Releases a region obtained from DosAllocMem, DosAllocSharedMem or
// DosGetNamedSharedMem (by its base address).
ApiRet DosFreeMem(void* base);

// Creates a named shared region; names have the form "\SHAREMEM\...".
// ERROR_ALREADY_EXISTS if the name is taken.
ApiRet DosAllocSharedMem(void** base, const char* name, std::uint32_t size, std::uint32_t flags);

// Opens an existing named shared region; ERROR_FILE_NOT_FOUND if absent.
ApiRet DosGetNamedSharedMem(void** base, const char* name, std::uint32_t flags);

// Bytes of memory the system could still give (for the heap's figures).
std::uint64_t AvailableSystemMemory();

// Removes the names of the shared regions this process created; called on
// the way out of the process.
void ReleaseSharedMemoryNames();

// Removes a name left behind by a process that no longer runs (the name is
// known to be stale by its owner, e.g. one that embeds this process's ID at
// start-up). Existing mappings stay valid.
void DiscardSharedMemoryName(const char* name);

// Test double: caps the bytes of private regions that may be outstanding
// at once (0 = no cap), so tests can make allocations fail.
void SetMemoryLimitForTesting(std::uint64_t bytes);
std::uint64_t OutstandingRegionBytes();

}  // namespace System::Platform
