// The process-wide heap: chunks from the system carved into blocks with a
// first-fit search over address-ordered free lists. Blocks carry no header:
// whoever releases a block passes its size again.
#pragma once
#include <cstddef>
#include <cstdint>

namespace System {

// Called when an allocation cannot be satisfied, with the rounded size and
// without the heap lock. Answers: 0 = fail, 1 = give nil without an error,
// above 1 = try again.
using HeapErrorFunc = std::uint32_t (*)(std::uint32_t size);

extern void* HeapRover;              // chunk where the next search begins
extern HeapErrorFunc HeapErrorHook;  // nil at start
extern std::uint32_t HeapChunkSize;  // 8192: size of a new chunk when the request fits
extern std::uint32_t AllocationFlags;  // 0x53: flags for the system allocation

inline constexpr std::uint32_t kHeapChunkHeader = 24;

// Block of `size` bytes (rounded up to 8), nil for size 0 or when the hook
// answers 1; otherwise out of memory is runtime error index 1 at the caller.
void* AllocateMemory(std::uint32_t size);

// Releases a block allocated with the same size. Size 0 does nothing. A
// misaligned or foreign address or an already free block is runtime error
// index 2 at the caller; the heap stays unchanged.
void ReleaseMemory(void* block, std::uint32_t size);

// System memory available plus the free bytes of every chunk.
std::uint32_t AvailableMemory();
// The largest of the system figure and the free bytes of single chunks.
std::uint32_t LargestAvailable();

// The cores of the two above; never report a runtime error.
bool TryAllocate(std::uint32_t size, void** block);
bool TryRelease(void* block, std::uint32_t size);

// Allocation with the heap's hook protocol but without a runtime error:
// nil on failure. For the library's own buffers that have a fallback.
void* AllocateMemoryOrNil(std::uint32_t size);

// Diagnostics for tests and tools: the chunks of the ring and their
// free-block lists, checked against the heap's invariants.
struct HeapChunkView {
  const void* base;
  std::uint32_t chunkSize;
  std::uint32_t freeBytes;
  std::uint32_t freeBlocks;
};
// Calls visit for every chunk, starting at the rover. Returns the count.
std::size_t WalkHeapChunks(void (*visit)(const HeapChunkView&, void*), void* context);
// Checks every invariant (signatures, address order, no two adjacent free
// blocks, sums, alignment); returns nil when sound, else a description.
const char* CheckHeapInvariants();
// Number of chunks the heap owns.
std::size_t HeapChunkCount();

}  // namespace System
