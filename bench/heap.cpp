// links: tavril_runtime
// The runtime heap next to glibc malloc/free on the same workloads, in one
// run. Each pair reports items per second; compare the pairs' rates (the
// "ratio" counter of the heap benchmark is heap time / malloc time measured
// back to back in the same iteration block).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "runtime/heap.h"

namespace {

struct Op {
  // A release keeps the size of its allocation, because ReleaseMemory is given the size back.
  bool alloc;
  std::uint32_t size;
  std::uint32_t slot;
};

// A fixed script of allocations and releases over a pool of live slots.
std::vector<Op> Script(unsigned seed, std::size_t count, std::uint32_t maxSize, std::uint32_t slots, bool mixed) {
  std::mt19937 rng(seed);
  std::vector<Op> ops;
  std::vector<bool> live(slots, false);
  std::vector<std::uint32_t> sizes(slots, 0);
  ops.reserve(count);
  while (ops.size() < count) {
    // A random slot is freed if live and filled otherwise, so the live count wanders instead of
    // only growing.
    std::uint32_t slot = rng() % slots;
    if (live[slot]) {
      ops.push_back({false, sizes[slot], slot});
      live[slot] = false;
    } else {
      // Sizes run from 8 to maxSize + 7 bytes; in mixed scripts about one allocation in 64 is
      // instead 4096 to 64095 bytes.
      std::uint32_t size = 8 + rng() % maxSize;
      if (mixed && rng() % 64 == 0) size = 4096 + rng() % 60000;
      sizes[slot] = size;
      ops.push_back({true, size, slot});
      live[slot] = true;
    }
  }
  // Releasing every slot still live leaves each script balanced, so one slot vector can serve run
  // after run and both allocators; the script therefore has at least count operations.
  for (std::uint32_t s = 0; s < slots; ++s) {
    if (live[s]) ops.push_back({false, sizes[s], s});
  }
  return ops;
}

struct HeapAlloc {
  static void* Get(std::uint32_t n) { return System::AllocateMemory(n); }
  static void Put(void* p, std::uint32_t n) { System::ReleaseMemory(p, n); }
};
struct MallocAlloc {
  static void* Get(std::uint32_t n) { return std::malloc(n); }
  static void Put(void* p, std::uint32_t) { std::free(p); }
};

template <class A>
double RunScript(const std::vector<Op>& ops, std::vector<void*>& slots) {
  auto t0 = std::chrono::steady_clock::now();
  for (const Op& op : ops) {
    if (op.alloc) {
      slots[op.slot] = A::Get(op.size);
      // Writing the first byte makes each allocation touch its memory, so neither allocator is
      // timed on untouched blocks.
      static_cast<char*>(slots[op.slot])[0] = 1;
    } else {
      A::Put(slots[op.slot], op.size);
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Workload(benchmark::State& state, std::uint32_t maxSize, std::uint32_t slotCount, bool mixed) {
  std::vector<Op> ops = Script(42, 200000, maxSize, slotCount, mixed);
  std::vector<void*> slots(slotCount);
  double heap = 0, libc = 0;
  for (auto _ : state) {
    // Both allocators run the same script in every iteration, one after the other, so their totals
    // cover the same iterations.
    heap += RunScript<HeapAlloc>(ops, slots);
    libc += RunScript<MallocAlloc>(ops, slots);
  }
  state.counters["heap_ns_per_op"] = heap * 1e9 / (state.iterations() * ops.size());
  state.counters["malloc_ns_per_op"] = libc * 1e9 / (state.iterations() * ops.size());
  // Above 1 means the heap took longer than malloc.
  state.counters["ratio_heap_over_malloc"] = heap / libc;
}

void BM_SmallObjectChurn(benchmark::State& state) { Workload(state, 120, 1000, false); }
void BM_MixedSizes(benchmark::State& state) { Workload(state, 2000, 5000, true); }

// Two threads, each running its own script at the same time.
void BM_TwoThreads(benchmark::State& state) {
  std::vector<Op> a = Script(1, 100000, 120, 1000, false), b = Script(2, 100000, 120, 1000, false);
  double heap = 0, libc = 0;
  // The tag's type picks the allocator; the timing covers starting and joining both threads, and
  // each thread owns its slot array.
  auto pair = [&](auto tag) {
    using A = decltype(tag);
    auto t0 = std::chrono::steady_clock::now();
    std::thread t1([&] {
      std::vector<void*> s(1000);
      RunScript<A>(a, s);
    });
    std::thread t2([&] {
      std::vector<void*> s(1000);
      RunScript<A>(b, s);
    });
    t1.join();
    t2.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  for (auto _ : state) {
    heap += pair(HeapAlloc{});
    libc += pair(MallocAlloc{});
  }
  // 200000 is the two scripts' requested counts, 100000 each.
  state.counters["heap_ns_per_op"] = heap * 1e9 / (state.iterations() * 200000.0);
  state.counters["malloc_ns_per_op"] = libc * 1e9 / (state.iterations() * 200000.0);
  state.counters["ratio_heap_over_malloc"] = heap / libc;
}

BENCHMARK(BM_SmallObjectChurn)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MixedSizes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TwoThreads)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
