/*
 * Sub-allocates memory from chunks obtained with DosAllocMem. Each chunk keeps an address-ordered
 * list of free blocks in 8-byte units, and the chunks form a ring that starts at HeapRover. A
 * chunk table, a page map and per-chunk start bitmaps let a release find its chunk and its free
 * neighbours without walking anything. Allocation tries first fit around the ring, then a new
 * chunk, then HeapErrorHook. Release checks the block, merges it with free neighbours and gives an
 * emptied chunk back. Callers pass the size to release, because blocks carry no header. A single
 * spin lock guards all state, and the hook runs outside it.
 */
#include "runtime/heap.h"

#include <sched.h>

#include <atomic>
#include <cstring>

#include "runtime/exports.h"
#include "runtime/platform/memory.h"
#include "runtime/platform/time.h"
#include "runtime/runtime_errors.h"

namespace System {

// Set to the chunk where the last allocation succeeded, so the next search starts there; nil
// exactly when no chunk exists.
void* HeapRover = nullptr;
// Called without the lock and with the rounded size: an answer of 0 fails the allocation, 1
// succeeds with a nil block, and any other answer retries the search.
HeapErrorFunc HeapErrorHook = nullptr;
// The smallest chunk size; larger requests get their size plus the header, rounded up to 4096.
std::uint32_t HeapChunkSize = 8192;
// Passed unchanged to DosAllocMem for every chunk.
std::uint32_t AllocationFlags = 0x53;

namespace {

constexpr std::uint32_t kSignature = 0x50414548;  // "HEAP"

// Chunk header (24 bytes). The pair at offsets 4 and 8 has the shape of a
// free block of size 0, so the header serves as the predecessor of the
// first free block and can never absorb a neighbour. Links are 32-bit
// offsets from the chunk's start (chunks are below 4 GiB); the ring link is
// an index into the chunk table.
struct ChunkHeader {
  std::uint32_t signature;
  std::uint32_t freeHead;  // offset of the first free block, 0 = none
  // The size word of the header's pseudo block; it must stay 0 so that no release merges a block
  // into the header.
  std::uint32_t zero;
  // The sum of the free block sizes; it equals chunkSize minus the header exactly when the chunk
  // is empty.
  std::uint32_t freeBytes;
  std::uint32_t chunkSize;
  std::uint32_t nextChunk;  // chunk-table index of the next chunk of the ring
};
static_assert(sizeof(ChunkHeader) == kHeapChunkHeader);

struct FreeBlock {
  std::uint32_t next;  // offset of the next free block of the chunk, 0 = none
  std::uint32_t size;
};

// ---- chunk table: index -> chunk, and a page map address -> chunk index --

// Beside each chunk the heap keeps a bitmap with one bit per 8-byte unit,
// set where a free block starts. It finds a released block's neighbours in
// the address-ordered list without walking the list; the list itself stays
// the authority (the bitmap mirrors it exactly).
struct ChunkTable {
  // A free entry holds the next free index plus 1, cast to a pointer, with 0 ending the list.
  char** bases = nullptr;  // entry i: chunk address, or a free-list link
  std::uint64_t** bitmaps = nullptr;  // entry i: the chunk's free-start bitmap
  std::uint32_t capacity = 0;
  std::uint32_t freeIndex = 0;  // 1-based; 0 = none
  std::uint32_t count = 0;
};
ChunkTable table;

// Two-level page map over 47-bit addresses: top[page >> 17][page & mask]
// holds chunk index + 1. Both levels are zero-filled pages from the system.
constexpr unsigned kLeafBits = 17;
// 47 - 12 - 17 = 18 bits, so the top level has 2^18 pointers and each leaf 2^17 entries of 4
// bytes.
constexpr std::size_t kTopEntries = std::size_t{1} << (47 - 12 - kLeafBits);
// Allocated on the first MapPages call.
std::uint32_t** pageTop = nullptr;

std::atomic<std::uint32_t> lockWord{0};

void Lock() {
  for (int spin = 0;; ++spin) {
    // fetch_or returns the old word; a clear bit 0 means this thread took the lock.
    if (!(lockWord.fetch_or(1, std::memory_order_acquire) & 1)) return;
    // Short waits are far more common than long ones: spin and yield a
    // little before falling back to the 31 ms sleep.
    if (spin < 64) {
      __builtin_ia32_pause();
    } else if (spin < 128) {
      sched_yield();
    } else {
      Platform::DosSleep(31);
    }
  }
}

void Unlock() { lockWord.fetch_and(~1u, std::memory_order_release); }

struct LockGuard {
  LockGuard() { Lock(); }
  ~LockGuard() { Unlock(); }
};

// Sizes above 32 bits fail, because DosAllocMem takes a 32-bit size.
void* SystemAlloc(std::size_t bytes) {
  void* p = nullptr;
  if (bytes > 0xFFFFFFFFu) return nullptr;
  if (Platform::DosAllocMem(&p, static_cast<std::uint32_t>(bytes),
                            Platform::PAG_READ | Platform::PAG_WRITE | Platform::PAG_COMMIT) != 0) {
    return nullptr;
  }
  return p;
}

// Valid only for an index that holds a chunk, not a free-list link.
inline ChunkHeader* Chunk(std::uint32_t index) { return reinterpret_cast<ChunkHeader*>(table.bases[index]); }

inline FreeBlock* BlockAt(ChunkHeader* c, std::uint32_t offset) {
  return reinterpret_cast<FreeBlock*>(reinterpret_cast<char*>(c) + offset);
}

// The header's pseudo block (offset 4).
inline FreeBlock* HeaderBlock(ChunkHeader* c) { return BlockAt(c, 4); }

inline std::uint32_t OffsetOf(ChunkHeader* c, const void* p) {
  return static_cast<std::uint32_t>(static_cast<const char*>(p) - reinterpret_cast<char*>(c));
}


// Writes value for every 4096-byte page from base through base + size - 1; value 0 unmaps and
// skips leaves that were never allocated. Example: base 0x10000 and size 8192 cover pages 0x10 and
// 0x11.
bool MapPages(const char* base, std::uint32_t size, std::uint32_t value) {
  if (!pageTop) {
    pageTop = static_cast<std::uint32_t**>(SystemAlloc(kTopEntries * sizeof(std::uint32_t*)));
    if (!pageTop) return false;
  }
  std::uintptr_t first = reinterpret_cast<std::uintptr_t>(base) >> 12;
  std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(base) + size - 1) >> 12;
  for (std::uintptr_t page = first; page <= last; ++page) {
    std::size_t hi = page >> kLeafBits;
    if (hi >= kTopEntries) return false;
    if (!pageTop[hi]) {
      if (value == 0) continue;
      pageTop[hi] = static_cast<std::uint32_t*>(SystemAlloc((std::size_t{1} << kLeafBits) * sizeof(std::uint32_t)));
      if (!pageTop[hi]) return false;
    }
    pageTop[hi][page & ((std::size_t{1} << kLeafBits) - 1)] = value;
  }
  return true;
}

// Chunk-table index of the chunk containing p, or -1.
std::int64_t FindChunk(const void* p) {
  if (!pageTop) return -1;
  std::uintptr_t page = reinterpret_cast<std::uintptr_t>(p) >> 12;
  std::size_t hi = page >> kLeafBits;
  if (hi >= kTopEntries || !pageTop[hi]) return -1;
  std::uint32_t v = pageTop[hi][page & ((std::size_t{1} << kLeafBits) - 1)];
  if (v == 0) return -1;
  ChunkHeader* c = Chunk(v - 1);
  const char* cp = reinterpret_cast<const char*>(c);
  const char* pp = static_cast<const char*>(p);
  // Rejects addresses on the chunk's last page that lie past chunkSize.
  if (pp < cp || pp >= cp + c->chunkSize) return -1;
  return v - 1;
}


// Bitmaps of default-sized chunks come from a small pool (their 128 bytes
// would waste most of a page); larger chunks get pages of their own.
constexpr std::uint32_t kPooledBitmapBytes = 8192 / 64;
std::uint64_t* bitmapPool = nullptr;  // free list through the first word

// One bit per 8 bytes, rounded up to whole 64-bit words: 8192 bytes give 1024 bits, or 128 bytes,
// which the pool serves; 12288 bytes give 192 bytes and a region of their own.
std::size_t BitmapBytes(std::uint32_t chunkSize) { return (chunkSize / 8 + 63) / 64 * 8; }

std::uint64_t* NewBitmap(std::uint32_t chunkSize) {
  std::size_t bytes = BitmapBytes(chunkSize);
  if (bytes <= kPooledBitmapBytes) {
    if (!bitmapPool) {
      // A 64 KiB page splits into 512 slots, each linked through its first word; pool pages are
      // kept for later bitmaps.
      auto* page = static_cast<std::uint64_t*>(SystemAlloc(65536));
      if (!page) return nullptr;
      constexpr std::size_t words = kPooledBitmapBytes / 8;
      for (std::size_t k = 0; k + words <= 65536 / 8; k += words) {
        page[k] = reinterpret_cast<std::uintptr_t>(bitmapPool);
        bitmapPool = page + k;
      }
    }
    std::uint64_t* b = bitmapPool;
    bitmapPool = reinterpret_cast<std::uint64_t*>(b[0]);
    // The whole slot is cleared, because its first word still holds the pool link.
    std::memset(b, 0, kPooledBitmapBytes);
    return b;
  }
  return static_cast<std::uint64_t*>(SystemAlloc(bytes));
}

void FreeBitmap(std::uint64_t* b, std::uint32_t chunkSize) {
  if (!b) return;
  if (BitmapBytes(chunkSize) <= kPooledBitmapBytes) {
    b[0] = reinterpret_cast<std::uintptr_t>(bitmapPool);
    bitmapPool = b;
  } else {
    Platform::DosFreeMem(b);
  }
}

// Word off >> 9 covers 512 bytes; the bit is (off >> 3) & 63. Example: offset 24 is word 0, bit 3,
// and 520 is word 1, bit 1.
inline void SetStart(std::uint64_t* b, std::uint32_t off) { b[off >> 9] |= 1ull << ((off >> 3) & 63); }
inline void ClearStart(std::uint64_t* b, std::uint32_t off) { b[off >> 9] &= ~(1ull << ((off >> 3) & 63)); }
inline bool TestStart(const std::uint64_t* b, std::uint32_t off) { return (b[off >> 9] >> ((off >> 3) & 63)) & 1; }

// Offset of the last free block starting below `off`, or 0 if none.
std::uint32_t FreeStartBelow(const std::uint64_t* b, std::uint32_t off) {
  std::uint32_t unit = off >> 3;
  std::uint32_t w = unit >> 6;
  // Masks off the bits at and above off's unit; clz then picks the highest remaining start.
  // Example: off 64 with the bit for 24 set returns 24. A result of 0 is unambiguous, because
  // blocks start at 24 or above.
  std::uint64_t word = b[w] & ((1ull << (unit & 63)) - 1);
  for (;;) {
    if (word) return ((w << 6) + 63 - static_cast<std::uint32_t>(__builtin_clzll(word))) << 3;
    if (w == 0) return 0;
    word = b[--w];
  }
}

bool AddToTable(char* base, std::uint32_t* index) {
  if (table.freeIndex == 0) {
    // Grows by doubling from 256 entries, copying both arrays, and only when no free index is
    // left.
    std::uint32_t cap = table.capacity ? table.capacity * 2 : 256;
    auto* fresh = static_cast<char**>(SystemAlloc(static_cast<std::size_t>(cap) * sizeof(char*)));
    if (!fresh) return false;
    auto* freshMaps = static_cast<std::uint64_t**>(SystemAlloc(static_cast<std::size_t>(cap) * sizeof(std::uint64_t*)));
    if (!freshMaps) {
      Platform::DosFreeMem(fresh);
      return false;
    }
    if (table.bases) {
      std::memcpy(fresh, table.bases, static_cast<std::size_t>(table.capacity) * sizeof(char*));
      std::memcpy(freshMaps, table.bitmaps, static_cast<std::size_t>(table.capacity) * sizeof(std::uint64_t*));
      Platform::DosFreeMem(table.bases);
      Platform::DosFreeMem(table.bitmaps);
    }
    table.bitmaps = freshMaps;
    // Chain the new entries into the free list (stored as index + 1).
    for (std::uint32_t i = table.capacity; i < cap; ++i) {
      // Entry i links to i + 2, which is index i + 1 counted from 1; the last new entry ends the
      // list with 0.
      fresh[i] = reinterpret_cast<char*>(static_cast<std::uintptr_t>(i + 1 < cap ? i + 2 : 0));
    }
    table.freeIndex = table.capacity + 1;
    table.bases = fresh;
    table.capacity = cap;
  }
  std::uint32_t i = table.freeIndex - 1;
  std::uint32_t chunkSize = reinterpret_cast<ChunkHeader*>(base)->chunkSize;
  std::uint64_t* bitmap = NewBitmap(chunkSize);
  if (!bitmap) return false;
  // The index is popped only once the bitmap exists; if the page map then fails, it is pushed
  // back.
  table.freeIndex = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(table.bases[i]));
  if (!MapPages(base, chunkSize, i + 1)) {
    table.bases[i] = reinterpret_cast<char*>(static_cast<std::uintptr_t>(table.freeIndex));
    table.freeIndex = i + 1;
    FreeBitmap(bitmap, chunkSize);
    return false;
  }
  table.bitmaps[i] = bitmap;
  table.bases[i] = base;
  ++table.count;
  *index = i;
  return true;
}

void RemoveFromTable(std::uint32_t i) {
  ChunkHeader* c = Chunk(i);
  // Unmaps before the index is pushed, so FindChunk can no longer reach the chunk through it.
  MapPages(reinterpret_cast<char*>(c), c->chunkSize, 0);
  FreeBitmap(table.bitmaps[i], c->chunkSize);
  table.bitmaps[i] = nullptr;
  table.bases[i] = reinterpret_cast<char*>(static_cast<std::uintptr_t>(table.freeIndex));
  table.freeIndex = i + 1;
  --table.count;
}

// Valid only for a chunk that is mapped in the page map.
std::uint64_t* BitmapOf(ChunkHeader* c) {
  return table.bitmaps[static_cast<std::uint32_t>(FindChunk(c))];
}

// First fit inside one chunk; nil if no block is large enough.
void* TakeFromChunk(ChunkHeader* c, std::uint32_t size) {
  FreeBlock* prev = HeaderBlock(c);
  std::uint32_t off = prev->next;
  while (off) {
    FreeBlock* b = BlockAt(c, off);
    if (b->size >= size) {
      std::uint64_t* bitmap = BitmapOf(c);
      ClearStart(bitmap, off);
      if (b->size == size) {
        prev->next = b->next;
      } else {
        FreeBlock* rest = BlockAt(c, off + size);
        rest->next = b->next;
        rest->size = b->size - size;
        prev->next = off + size;
        SetStart(bitmap, off + size);
      }
      c->freeBytes -= size;
      HeapRover = c;
      return b;
    }
    prev = b;
    off = b->next;
  }
  return nullptr;
}

void* SearchRing(std::uint32_t size) {
  if (!HeapRover) return nullptr;
  auto* start = static_cast<ChunkHeader*>(HeapRover);
  ChunkHeader* c = start;
  do {
    // freeBytes is the chunk's total, so passing this test does not guarantee a block fits.
    if (c->freeBytes >= size) {
      if (void* p = TakeFromChunk(c, size)) return p;
    }
    c = Chunk(c->nextChunk);
  } while (c != start);
  return nullptr;
}

// Makes a chunk large enough for `size` and links it after the rover.
ChunkHeader* NewChunk(std::uint32_t size) {
  // Example with HeapChunkSize 8192: size 64 gets 8192 bytes, while size 100000 needs 100024,
  // rounded to 102400.
  std::uint64_t need = static_cast<std::uint64_t>(size) + kHeapChunkHeader;
  std::uint64_t bytes = need <= HeapChunkSize ? HeapChunkSize : (need + 4095) & ~std::uint64_t{4095};
  if (bytes > 0xFFFFFFF8u) return nullptr;
  void* region = nullptr;
  if (Platform::DosAllocMem(&region, static_cast<std::uint32_t>(bytes), AllocationFlags) != 0) return nullptr;
  auto* c = static_cast<ChunkHeader*>(region);
  // Keeps chunkSize a multiple of 8 even when HeapChunkSize is not.
  std::uint32_t chunkSize = static_cast<std::uint32_t>(bytes) & ~7u;
  c->signature = kSignature;
  c->freeHead = kHeapChunkHeader;
  c->zero = 0;
  c->freeBytes = chunkSize - kHeapChunkHeader;
  c->chunkSize = chunkSize;
  FreeBlock* first = BlockAt(c, kHeapChunkHeader);
  first->next = 0;
  first->size = chunkSize - kHeapChunkHeader;
  std::uint32_t index;
  if (!AddToTable(static_cast<char*>(region), &index)) {
    Platform::DosFreeMem(region);
    return nullptr;
  }
  SetStart(table.bitmaps[index], kHeapChunkHeader);
  // The new chunk goes after the rover and becomes the rover; a lone chunk links to itself.
  if (HeapRover) {
    auto* rover = static_cast<ChunkHeader*>(HeapRover);
    c->nextChunk = rover->nextChunk;
    rover->nextChunk = index;
  } else {
    c->nextChunk = index;
  }
  HeapRover = c;
  return c;
}

}  // namespace

// A size of 0 succeeds with a nil block. Sizes round up to 8: 13 becomes 16.
bool TryAllocate(std::uint32_t size, void** block) {
  *block = nullptr;
  if (size == 0) return true;
  if (size > 0xFFFFFFF8u) return false;  // rounding would overflow
  std::uint32_t rounded = (size + 7) & ~7u;
  Lock();
  for (;;) {
    if (void* p = SearchRing(rounded)) {
      Unlock();
      *block = p;
      return true;
    }
    if (ChunkHeader* c = NewChunk(rounded)) {
      void* p = TakeFromChunk(c, rounded);
      Unlock();
      *block = p;
      return p != nullptr;
    }
    HeapErrorFunc hook = HeapErrorHook;
    if (!hook) break;
    // The lock is released so the hook may itself use the heap.
    Unlock();
    std::uint32_t answer = hook(rounded);
    if (answer == 0) return false;
    if (answer == 1) return true;
    Lock();
  }
  Unlock();
  return false;
}

// Checks the block before linking it in: alignment, its chunk, its bounds, not already a free
// start, and no overlap with a free neighbour. It then returns an emptied chunk, or else merges
// the block with its free neighbours.
bool TryRelease(void* block, std::uint32_t size) {
  if (size == 0) return true;
  if (reinterpret_cast<std::uintptr_t>(block) & 7) return false;
  if (size > 0xFFFFFFF8u) return false;
  std::uint32_t rounded = (size + 7) & ~7u;
  LockGuard guard;
  std::int64_t idx = FindChunk(block);
  if (idx < 0) return false;
  ChunkHeader* c = Chunk(static_cast<std::uint32_t>(idx));
  if (c->signature != kSignature) return false;
  std::uint32_t off = OffsetOf(c, block);
  if (off < kHeapChunkHeader || static_cast<std::uint64_t>(off) + rounded > c->chunkSize) return false;
  std::uint64_t* bitmap = table.bitmaps[static_cast<std::uint32_t>(idx)];
  if (TestStart(bitmap, off)) return false;  // already free
  // The free block below off is the list predecessor; without one, the header's pseudo block at
  // offset 4 plays that role and is never merged.
  std::uint32_t prevOff = FreeStartBelow(bitmap, off);
  FreeBlock* prev = prevOff ? BlockAt(c, prevOff) : HeaderBlock(c);
  if (!prevOff) prevOff = 4;
  std::uint32_t next = prev->next;
  // A block that overlaps a free neighbour was never allocated like this.
  if (next && off + rounded > next) return false;
  if (prevOff != 4 && prevOff + prev->size > off) return false;

  FreeBlock* b = BlockAt(c, off);
  b->next = next;
  b->size = rounded;
  c->freeBytes += rounded;
  SetStart(bitmap, off);

  // Checked before merging, since an empty chunk is freed whole and its list no longer matters.
  if (c->freeBytes + kHeapChunkHeader == c->chunkSize) {
    // Empty: unlink from the ring and give it back.
    std::uint32_t self = static_cast<std::uint32_t>(idx);
    if (c->nextChunk == self) {
      HeapRover = nullptr;
    } else {
      auto* p = static_cast<ChunkHeader*>(HeapRover);
      while (Chunk(p->nextChunk) != c) p = Chunk(p->nextChunk);
      p->nextChunk = c->nextChunk;
      HeapRover = p;
    }
    RemoveFromTable(self);
    Platform::DosFreeMem(c);
    return true;
  }
  // Merges with next first, so a following merge with prev absorbs the combined block. Example: a
  // block at 24 of size 32 next to a free block at 56 grows by that block's size.
  if (next && off + rounded == next) {
    FreeBlock* n = BlockAt(c, next);
    b->next = n->next;
    b->size += n->size;
    ClearStart(bitmap, next);
  }
  prev->next = off;
  if (prevOff != 4 && prevOff + prev->size == off) {
    prev->next = b->next;
    prev->size += b->size;
    ClearStart(bitmap, off);
  }
  return true;
}

// noinline keeps the return address that of the code that called it. p is nil whenever TryAllocate
// fails, since that function clears the block pointer first.
__attribute__((noinline)) void* AllocateMemory(std::uint32_t size) {
  void* p;
  if (!TryAllocate(size, &p)) ReportErrorIndex(1, __builtin_return_address(0));
  return p;
}

__attribute__((noinline)) void ReleaseMemory(void* block, std::uint32_t size) {
  if (!TryRelease(block, size)) ReportErrorIndex(2, __builtin_return_address(0));
}

// The hook still runs; only the error report is skipped.
void* AllocateMemoryOrNil(std::uint32_t size) {
  void* p;
  return TryAllocate(size, &p) ? p : nullptr;
}

namespace {
std::uint32_t SystemFigure() {
  std::uint64_t v = Platform::AvailableSystemMemory();
  return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}

// Calls f for every chunk of the ring, starting at the rover (lock held).
template <class F>
void ForEachChunk(F f) {
  if (!HeapRover) return;
  auto* start = static_cast<ChunkHeader*>(HeapRover);
  ChunkHeader* c = start;
  do {
    f(c);
    c = Chunk(c->nextChunk);
  } while (c != start);
}

}  // namespace

std::uint32_t AvailableMemory() {
  LockGuard guard;
  std::uint64_t total = SystemFigure();
  // The system figure plus every chunk's free bytes, clamped to 32 bits.
  ForEachChunk([&](ChunkHeader* c) { total += c->freeBytes; });
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(total);
}

std::uint32_t LargestAvailable() {
  LockGuard guard;
  std::uint32_t best = SystemFigure();
  // Compares each chunk's total free bytes with the system figure, not single blocks.
  ForEachChunk([&](ChunkHeader* c) {
    if (c->freeBytes > best) best = c->freeBytes;
  });
  return best;
}

std::size_t WalkHeapChunks(void (*visit)(const HeapChunkView&, void*), void* context) {
  LockGuard guard;
  std::size_t n = 0;
  if (!HeapRover) return 0;
  auto* start = static_cast<ChunkHeader*>(HeapRover);
  ChunkHeader* c = start;
  do {
    std::uint32_t blocks = 0;
    for (std::uint32_t off = c->freeHead; off; off = BlockAt(c, off)->next) ++blocks;
    if (visit) visit(HeapChunkView{c, c->chunkSize, c->freeBytes, blocks}, context);
    ++n;
    c = Chunk(c->nextChunk);
  } while (c != start && n <= table.count);
  return n;
}

std::size_t HeapChunkCount() {
  LockGuard guard;
  return table.count;
}

// Returns the text of the first broken rule, or nil when the ring, the lists, the bitmaps and the
// table agree.
const char* CheckHeapInvariants() {
  LockGuard guard;
  if (!HeapRover) return table.count == 0 ? nullptr : "chunks exist but the rover is nil";
  auto* start = static_cast<ChunkHeader*>(HeapRover);
  ChunkHeader* c = start;
  std::size_t seen = 0;
  do {
    // The seen counter bounds the loop even when the ring links are damaged.
    if (++seen > table.count) return "the ring is longer than the chunk table";
    if (c->signature != kSignature) return "chunk signature damaged";
    if (c->zero != 0) return "header zero word is not 0";
    if (c->chunkSize % 8 || c->chunkSize < kHeapChunkHeader) return "bad chunk size";
    if (FindChunk(c) < 0 || Chunk(static_cast<std::uint32_t>(FindChunk(c))) != c) return "chunk not indexed";
    std::uint64_t sum = 0;
    std::uint32_t prevEnd = 0;
    for (std::uint32_t off = c->freeHead; off; off = BlockAt(c, off)->next) {
      FreeBlock* b = BlockAt(c, off);
      if (off % 8 || b->size % 8 || b->size == 0) return "free block not aligned to 8";
      if (off < kHeapChunkHeader || static_cast<std::uint64_t>(off) + b->size > c->chunkSize)
        return "free block outside its chunk";
      if (prevEnd && off < prevEnd) return "free list out of address order or overlapping";
      if (prevEnd && off == prevEnd) return "two adjacent free blocks were not merged";
      prevEnd = off + b->size;
      sum += b->size;
    }
    if (sum != c->freeBytes) return "free bytes differ from the sum of the free blocks";
    {
      const std::uint64_t* bitmap = table.bitmaps[static_cast<std::uint32_t>(FindChunk(c))];
      std::uint32_t starts = 0;
      for (std::size_t w = 0; w < BitmapBytes(c->chunkSize) / 8; ++w) starts += __builtin_popcountll(bitmap[w]);
      std::uint32_t listed = 0;
      for (std::uint32_t off = c->freeHead; off; off = BlockAt(c, off)->next) {
        if (!TestStart(bitmap, off)) return "free block missing from the start bitmap";
        ++listed;
      }
      // Every listed block has its bit, so equal counts mean no extra bit is set.
      if (starts != listed) return "start bitmap marks blocks that are not free";
    }
    // TryRelease gives back every chunk that empties, so a full-size free total means a lost
    // release.
    if (c->freeBytes + kHeapChunkHeader == c->chunkSize) return "an empty chunk was kept";
    c = Chunk(c->nextChunk);
  } while (c != start);
  if (seen != table.count) return "chunks missing from the ring";
  return nullptr;
}

TAVRIL_EXPORT(2228, "HeapRover", Variable, &HeapRover);
TAVRIL_EXPORT(2274, "HeapErrorHook", Variable, &HeapErrorHook);
TAVRIL_EXPORT(2148, "HeapChunkSize", Variable, &HeapChunkSize);
TAVRIL_EXPORT(2303, "AllocationFlags", Variable, &AllocationFlags);
TAVRIL_EXPORT(2280, "AllocateMemory", Routine, &AllocateMemory);
TAVRIL_EXPORT(2250, "ReleaseMemory", Routine, &ReleaseMemory);
TAVRIL_EXPORT(2284, "AvailableMemory", Routine, &AvailableMemory);
TAVRIL_EXPORT(2305, "LargestAvailable", Routine, &LargestAvailable);

}  // namespace System
