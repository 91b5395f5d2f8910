/*
 * Exercises the runtime heap. AllocateMemory rounds requests up to eight bytes and carves them
 * first-fit from chunks, each with 24 bytes ahead of its first block. A chunk is 8192 bytes, or
 * whole 4096-byte pages for a large request. ChunkOf and ChunkExists read the chunk list through
 * WalkHeapChunks, and HeapTest demands an empty heap before and after every test, so chunk sizes
 * and free bytes can be checked exactly. Bad releases end the process with runtime error 204 and
 * exhausted memory with 203, while TryAllocate and TryRelease report failure instead. HookFixture
 * drives HeapErrorHook, and random and multithreaded runs are checked with CheckHeapInvariants.
 */
#include "runtime/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "runtime/platform/memory.h"

namespace {

using System::AllocateMemory;
using System::CheckHeapInvariants;
using System::ReleaseMemory;

// This context travels through WalkHeapChunks' void pointer because the callbacks below are
// captureless lambdas; ok records whether any chunk matched.
struct ChunkFinder {
  const void* address;
  System::HeapChunkView found{};
  bool ok = false;
};

// The chunk that holds a block.
System::HeapChunkView ChunkOf(const void* p) {
  ChunkFinder f{p};
  System::WalkHeapChunks(
      [](const System::HeapChunkView& v, void* ctx) {
        auto* f = static_cast<ChunkFinder*>(ctx);
        auto* base = static_cast<const char*>(v.base);
        // A chunk matches when the address lies in [base, base + chunkSize). If none matches, the
        // test fails and a zero-filled view is returned.
        if (static_cast<const char*>(f->address) >= base && static_cast<const char*>(f->address) < base + v.chunkSize) {
          f->found = v;
          f->ok = true;
        }
      },
      &f);
  EXPECT_TRUE(f.ok) << "no chunk holds " << p;
  return f.found;
}

bool ChunkExists(const void* base) {
  ChunkFinder f{base};
  System::WalkHeapChunks(
      [](const System::HeapChunkView& v, void* ctx) {
        auto* f = static_cast<ChunkFinder*>(ctx);
        // Only an exact base matches, so this asks whether a chunk is still in the list after its
        // last block was released.
        if (v.base == f->address) f->ok = true;
      },
      &f);
  return f.ok;
}

TEST(Heap, ZeroSizesAreNoOps) {
  EXPECT_EQ(AllocateMemory(0), nullptr);
  ReleaseMemory(nullptr, 0);
  // p starts as a non-null sentinel, so the check below proves TryAllocate wrote nullptr for a
  // zero size.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_TRUE(System::TryAllocate(0, &p));
  EXPECT_EQ(p, nullptr);
}

// Every heap test starts and ends with an empty heap: nothing else in this
// program allocates from it, so the chunk figures below are exact.
struct HeapTest : testing::Test {
  void SetUp() override {
    // ASSERT stops here, so one leak is reported once instead of throwing off every exact figure
    // that follows.
    ASSERT_EQ(System::HeapChunkCount(), 0u) << "an earlier test leaked heap blocks";
    // The heap's own tables come into being with its first chunk; make them
    // exist before a test caps the memory the system may give.
    ReleaseMemory(AllocateMemory(8), 8);
  }
  void TearDown() override {
    EXPECT_EQ(CheckHeapInvariants(), nullptr);
    EXPECT_EQ(System::HeapChunkCount(), 0u) << "this test leaked heap blocks";
  }
};

TEST_F(HeapTest, SmallRequestsRoundToEightInADefaultChunk) {
  struct Case {
    std::uint32_t size, consumed;
  } cases[] = {{1, 8}, {7, 8}, {8, 8}, {9, 16}, {100, 104}};
  for (const Case& c : cases) {
    void* p = AllocateMemory(c.size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
    System::HeapChunkView v = ChunkOf(p);
    EXPECT_EQ(v.chunkSize, 8192u);
    EXPECT_EQ(v.freeBytes, 8192u - 24 - c.consumed) << c.size;
    EXPECT_EQ(static_cast<char*>(p), static_cast<const char*>(v.base) + 24);
    // Each release empties the chunk, so the next case starts in a new chunk and its block again
    // lands at base + 24.
    ReleaseMemory(p, c.size);
  }
}

TEST_F(HeapTest, LargeRequestsGetAChunkRoundedToPages) {
  void* p = AllocateMemory(9000);
  System::HeapChunkView v = ChunkOf(p);
  EXPECT_EQ(v.chunkSize, 12288u);  // 9000 + 24 rounded up to 4096
  // 12288 - 24 - 9000 = 3264 bytes stay free, too few for the 8168-byte request below, so that
  // request gets a default chunk of its own.
  EXPECT_EQ(v.freeBytes, 12288u - 24 - 9000);
  void* q = AllocateMemory(8168);  // exactly fills a default chunk
  EXPECT_EQ(ChunkOf(q).chunkSize, 8192u);
  // 8168 is 8192 minus the 24-byte header, so nothing is left free.
  EXPECT_EQ(ChunkOf(q).freeBytes, 0u);
  ReleaseMemory(q, 8168);
  ReleaseMemory(p, 9000);
}

TEST_F(HeapTest, FirstFitTakesTheLowestFittingBlock) {
  char* a = static_cast<char*>(AllocateMemory(64));
  char* b = static_cast<char*>(AllocateMemory(64));
  char* c = static_cast<char*>(AllocateMemory(64));
  char* d = static_cast<char*>(AllocateMemory(64));
  ReleaseMemory(a, 64);
  ReleaseMemory(c, 64);
  // Both holes fit 32 bytes: the lower one wins, cut from its low end.
  char* e = static_cast<char*>(AllocateMemory(32));
  EXPECT_EQ(e, a);
  // a's hole now has only 32 bytes left, so a 64-byte request goes to c's hole.
  char* f = static_cast<char*>(AllocateMemory(64));
  EXPECT_EQ(f, c);
  ReleaseMemory(e, 32);
  ReleaseMemory(f, 64);
  ReleaseMemory(b, 64);
  ReleaseMemory(d, 64);
}

TEST_F(HeapTest, EmptyChunkGoesBackAtOnce) {
  void* q = AllocateMemory(10);
  // 20000 + 24 bytes exceed a default chunk, so p gets a second chunk rounded to 20480.
  void* p = AllocateMemory(20000);
  System::HeapChunkView v = ChunkOf(p);
  EXPECT_EQ(System::HeapChunkCount(), 2u);
  ReleaseMemory(p, 20000);
  EXPECT_EQ(System::HeapChunkCount(), 1u);
  EXPECT_FALSE(ChunkExists(v.base));
  // Once p's chunk is gone, HeapRover must point at the chunk still in use; after the last release
  // it must be null.
  EXPECT_EQ(System::HeapRover, ChunkOf(q).base);
  ReleaseMemory(q, 10);
  EXPECT_EQ(System::HeapRover, nullptr);
}

// Three neighbours released in every order end as one free block.
TEST_F(HeapTest, NeighboursMergeInEveryOrder) {
  // next_permutation, starting from the sorted {0, 1, 2}, visits all six release orders.
  std::vector<int> order = {0, 1, 2};
  do {
    void* anchor = AllocateMemory(8);  // keeps the chunk alive
    char* blocks[3];
    for (auto& b : blocks) b = static_cast<char*>(AllocateMemory(64));
    void* fence = AllocateMemory(8);  // keeps the three apart from the chunk's free tail
    ASSERT_EQ(blocks[1], blocks[0] + 64);
    ASSERT_EQ(blocks[2], blocks[1] + 64);
    System::HeapChunkView full = ChunkOf(blocks[0]);
    for (int i : order) ReleaseMemory(blocks[i], 64);
    System::HeapChunkView after = ChunkOf(anchor);
    // All three blocks, 3 * 64 = 192 bytes, are free again, and they add exactly one free block,
    // where unmerged they would add three.
    EXPECT_EQ(after.freeBytes, full.freeBytes + 192);
    EXPECT_EQ(after.freeBlocks, full.freeBlocks + 1) << "blocks were not merged into one";
    EXPECT_EQ(CheckHeapInvariants(), nullptr);
    ReleaseMemory(fence, 8);
    ReleaseMemory(anchor, 8);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(HeapTest, BadReleasesAreRefusedAndLeaveTheHeapUnchanged) {
  char* keep = static_cast<char*>(AllocateMemory(64));
  // First fit places p directly after keep, so a release of 64 bytes at keep + 32 reaches into p's
  // freed block.
  char* p = static_cast<char*>(AllocateMemory(64));
  int onStack = 0;
  EXPECT_FALSE(System::TryRelease(p + 4, 8));          // misaligned
  EXPECT_FALSE(System::TryRelease(&onStack, 8));       // not heap memory
  EXPECT_FALSE(System::TryRelease(nullptr, 8));        // nil with a size
  EXPECT_TRUE(System::TryRelease(p, 64));
  EXPECT_FALSE(System::TryRelease(p, 64));             // already free
  EXPECT_FALSE(System::TryRelease(keep + 32, 64));     // overlaps the free block after it
  ReleaseMemory(keep, 64);
}

TEST(HeapDeathTest, InvalidPointerIsRuntimeError204) {
  // EXPECT_EXIT runs the statement in a child process; the output must be exactly this one line,
  // with a hex address and a CR LF ending.
  EXPECT_EXIT(ReleaseMemory(nullptr, 8), testing::ExitedWithCode(204), "^Runtime error 204 at [0-9A-F]+ TID=1\\.\r\n$");
  // Releasing the same block a second time is refused with the same error.
  EXPECT_EXIT(
      {
        void* p = AllocateMemory(16);
        ReleaseMemory(p, 16);
        ReleaseMemory(p, 16);
      },
      testing::ExitedWithCode(204), "Runtime error 204");
}

TEST(HeapDeathTest, OutOfMemoryIsRuntimeError203) {
  // The cap lets the system hand out one byte more than it already has, so the new chunk for
  // 100000 bytes cannot be had; the child process keeps the cap away from other tests.
  EXPECT_EXIT(
      {
        System::Platform::SetMemoryLimitForTesting(System::Platform::OutstandingRegionBytes() + 1);
        AllocateMemory(100000);
      },
      testing::ExitedWithCode(203), "^Runtime error 203 at [0-9A-F]+ TID=1\\.\r\n$");
}

TEST_F(HeapTest, OversizedRequestsFailCleanly) {
  void* p = reinterpret_cast<void*>(1);
  EXPECT_FALSE(System::TryAllocate(0xFFFFFFFFu, &p));
  EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(System::TryAllocate(0xFFFFFFF0u, &p));  // + 24 and page rounding overflow
  // A refused request must leave no partly built chunk behind.
  EXPECT_EQ(CheckHeapInvariants(), nullptr);
}

// The hook protocol: 0 fails, 1 gives nil, above 1 retries.
struct HookFixture : HeapTest {
  // The hook is a plain function with no context, so its inputs and results live in static fields;
  // SetUp resets only calls, and each test sets answer itself.
  static inline std::uint32_t answer = 0;
  static inline int calls = 0;
  static inline std::uint32_t seenSize = 0;
  static inline void* reserve = nullptr;
  static inline std::uint32_t reserveSize = 0;
  static std::uint32_t Hook(std::uint32_t size) {
    ++calls;
    seenSize = size;
    // The reserve is given back at most once; a later call with reserve null only returns the
    // answer.
    if (answer >= 2 && reserve) {
      // Give back the reserve and lift the limit, then ask for a retry.
      ReleaseMemory(reserve, reserveSize);
      reserve = nullptr;
      // 0 lifts the cap, the same value TearDown passes.
      System::Platform::SetMemoryLimitForTesting(0);
    }
    return answer;
  }
  void SetUp() override {
    HeapTest::SetUp();
    calls = 0;
    System::HeapErrorHook = Hook;
  }
  void TearDown() override {
    System::HeapErrorHook = nullptr;
    // The cap is cleared here too, because a test that fails early can leave it in place.
    System::Platform::SetMemoryLimitForTesting(0);
    HeapTest::TearDown();
  }
};

TEST_F(HookFixture, AnswerOneGivesNilWithoutError) {
  answer = 1;
  System::Platform::SetMemoryLimitForTesting(System::Platform::OutstandingRegionBytes() + 1);
  // With answer 1 the allocation yields nil without ending the process, and the hook sees 50001
  // rounded up to a multiple of 8.
  EXPECT_EQ(AllocateMemory(50001), nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenSize, 50008u);  // the rounded size
}

TEST_F(HookFixture, AnswerTwoRetriesAfterTheHookFreedMemory) {
  answer = 2;
  reserveSize = 40000;
  // The reserve is taken before the cap is set, so the hook has a block to give back before it
  // lifts the cap and asks for a retry.
  reserve = AllocateMemory(reserveSize);
  System::Platform::SetMemoryLimitForTesting(System::Platform::OutstandingRegionBytes() + 1);
  void* p = AllocateMemory(50000);
  EXPECT_NE(p, nullptr);
  // The hook is called only once, because the retry that follows it succeeds.
  EXPECT_EQ(calls, 1);
  ReleaseMemory(p, 50000);
  EXPECT_EQ(CheckHeapInvariants(), nullptr);
}

TEST_F(HookFixture, AnswerZeroFails) {
  answer = 0;
  System::Platform::SetMemoryLimitForTesting(System::Platform::OutstandingRegionBytes() + 1);
  void* p;
  // With answer 0, TryAllocate reports failure instead of ending the process with error 203.
  EXPECT_FALSE(System::TryAllocate(70000, &p));
  EXPECT_EQ(calls, 1);
}

TEST_F(HeapTest, AvailableMemoryCountsFreeChunkBytes) {
  // With a fixed system figure the heap's own part is exact.
  System::Platform::SetMemoryLimitForTesting(System::Platform::OutstandingRegionBytes() + (1u << 20));
  std::uint32_t system = System::AvailableMemory();
  // On an empty heap both figures come from the system alone, so they are equal.
  EXPECT_EQ(system, System::LargestAvailable());
  void* p = AllocateMemory(100);
  // The chunk's 8192 bytes left the system figure; its free bytes count.
  EXPECT_EQ(System::AvailableMemory(), system - 8192 + (8192 - 24 - 104));
  // The chunk's 8064 free bytes count in AvailableMemory, giving system - 128, but not in
  // LargestAvailable, which stays at what the system has left.
  EXPECT_EQ(System::LargestAvailable(), system - 8192);
  ReleaseMemory(p, 100);
  EXPECT_EQ(System::AvailableMemory(), system);
  // Reset here because HeapTest's TearDown does not lift the cap.
  System::Platform::SetMemoryLimitForTesting(0);
}

// Random allocations and releases, invariants checked after every step.
TEST_F(HeapTest, RandomSequencesKeepTheInvariants) {
  // A fixed seed keeps the sequence, and the step named in a failure, reproducible.
  std::mt19937 rng(12345);
  struct Block {
    unsigned char* p;
    std::uint32_t size;
    unsigned char fill;
  };
  std::vector<Block> live;
  for (int step = 0; step < 4000; ++step) {
    // 55 steps in 100 allocate, so the heap grows over the run and holds many blocks at once.
    bool alloc = live.empty() || rng() % 100 < 55;
    if (alloc) {
      // One request in eight is up to 20000 bytes, more than a default chunk's 8168 bytes of room,
      // so large chunks come and go as well.
      std::uint32_t size = rng() % 8 == 0 ? 1 + rng() % 20000 : 1 + rng() % 300;
      auto* p = static_cast<unsigned char*>(AllocateMemory(size));
      unsigned char fill = static_cast<unsigned char>(rng());
      // Each block gets its own fill byte, which is checked before release, so overlapping blocks
      // show up as an overwritten byte.
      std::memset(p, fill, size);
      live.push_back({p, size, fill});
    } else {
      std::size_t i = rng() % live.size();
      Block b = live[i];
      for (std::uint32_t k = 0; k < b.size; ++k) ASSERT_EQ(b.p[k], b.fill) << "block overwritten";
      ReleaseMemory(b.p, b.size);
      // The last element is swapped into the freed slot and popped, because the order of live does
      // not matter.
      live[i] = live.back();
      live.pop_back();
    }
    const char* bad = CheckHeapInvariants();
    ASSERT_EQ(bad, nullptr) << "step " << step << ": " << bad;
  }
  for (const Block& b : live) ReleaseMemory(b.p, b.size);
  EXPECT_EQ(CheckHeapInvariants(), nullptr);
}

TEST_F(HeapTest, SeveralThreadsShareTheHeap) {
  std::atomic<bool> failed{false};
  // Each worker fills its blocks with the low byte of its seed, 100 to 103, so a byte written by
  // another thread reads as a wrong value.
  auto worker = [&](unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::pair<unsigned char*, std::uint32_t>> live;
    for (int i = 0; i < 20000; ++i) {
      if (live.empty() || rng() % 2) {
        std::uint32_t size = 1 + rng() % 512;
        auto* p = static_cast<unsigned char*>(AllocateMemory(size));
        std::memset(p, static_cast<int>(seed), size);
        live.emplace_back(p, size);
      } else {
        std::size_t k = rng() % live.size();
        for (std::uint32_t j = 0; j < live[k].second; ++j) {
          // A mismatch only sets the atomic flag, which is read once every thread has joined.
          if (live[k].first[j] != static_cast<unsigned char>(seed)) failed = true;
        }
        ReleaseMemory(live[k].first, live[k].second);
        live[k] = live.back();
        live.pop_back();
      }
    }
    // Each worker frees whatever it still holds, so the heap is empty again for TearDown.
    for (auto& b : live) ReleaseMemory(b.first, b.second);
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(worker, 100 + t);
  for (auto& t : threads) t.join();
  EXPECT_FALSE(failed.load()) << "a block was written by another thread";
  EXPECT_EQ(CheckHeapInvariants(), nullptr);
}

}  // namespace
