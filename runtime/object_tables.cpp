/*
 * Runtime helpers for old-style object types, reached by exported ordinal. ObjectConstruct either
 * stamps a caller-supplied instance or allocates one. ObjectDestruct releases it using the size in
 * its method table. ObjectAssign copies an instance but keeps the destination's table field.
 * ObjectCheckTable validates a table, and ObjectFindDynamic resolves dynamic methods by walking a
 * chain of dynamic tables. The one-entry lookup cache in each type's first dynamic table is shared
 * by all threads, so its two words are guarded by a fixed pool of spin locks.
 */
#include "runtime/object_tables.h"

#include <atomic>

#include "runtime/exports.h"
#include "runtime/heap.h"
#include "runtime/runtime_errors.h"
#include "runtime/termination.h"

namespace System {
namespace {

// The offset comes from the compiler, so the field's address need not be pointer-aligned; memcpy
// reads and writes it without assuming alignment.
void StoreTableField(void* instance, std::uint32_t offset, const ObjectMethodTable* table) {
  std::memcpy(static_cast<unsigned char*>(instance) + offset, &table, sizeof table);
}
const ObjectMethodTable* LoadTableField(const void* instance, std::uint32_t offset) {
  const ObjectMethodTable* table;
  std::memcpy(&table, static_cast<const unsigned char*>(instance) + offset, sizeof table);
  return table;
}

// The two cache words of a dynamic table change together: readers and
// writers of one table's pair hold one of these small locks, chosen by the
// table's address.
class CacheLocks {
 public:
  // A spin lock. The inner loop only reads the flag until it looks clear, and only then retries
  // the test_and_set. Acquire on entry and release on exit order the cache words between threads.
  struct Guard {
    std::atomic_flag& flag;
    explicit Guard(std::atomic_flag& f) : flag(f) {
      while (flag.test_and_set(std::memory_order_acquire)) {
        while (flag.test(std::memory_order_relaxed)) {
        }
      }
    }
    ~Guard() { flag.clear(std::memory_order_release); }
  };
  std::atomic_flag& For(const void* table) {
    // Different tables can share one of the 64 flags, which only adds contention. For example, a
    // table at 0x1030 shifts to 0x103 (259), and 259 % 64 gives flag 3.
    return flags_[(reinterpret_cast<std::uintptr_t>(table) >> 4) % kCount];
  }

 private:
  static constexpr std::size_t kCount = 64;
  std::atomic_flag flags_[kCount] = {};
};
CacheLocks cacheLocks;

}  // namespace

__attribute__((noinline)) bool ObjectConstruct(const ObjectMethodTable** table, void** instance,
                                               std::uint32_t tableFieldOffset) {
  if (!*table) return true;  // called as an ordinary method
  if (*instance) {
    StoreTableField(*instance, tableFieldOffset, *table);
    *table = nullptr;  // not allocated here: a failure must not release it
    return true;
  }
  void* block;
  if (!TryAllocate(static_cast<std::uint32_t>((*table)->instanceSize), &block)) {
    ReportErrorIndex(ErrOutOfMemory, __builtin_return_address(0));
  }
  if (!block) {  // the heap's error hook answered nil
    *instance = nullptr;
    return false;
  }
  *instance = block;
  // Unlike the caller-supplied case, *table keeps its value here, which marks the block as
  // allocated by this call.
  StoreTableField(block, tableFieldOffset, *table);
  return true;
}

__attribute__((noinline)) void ObjectDestruct(std::uintptr_t releaseFlag, void** instance,
                                              std::uint32_t tableFieldOffset) {
  // The size is read from the instance's own table field, so that field must still be intact when
  // the destructor ends. A zero flag or a nil instance only clears the hidden instance.
  if (releaseFlag && *instance) {
    const ObjectMethodTable* table = LoadTableField(*instance, tableFieldOffset);
    if (!TryRelease(*instance, static_cast<std::uint32_t>(table->instanceSize))) {
      ReportErrorIndex(ErrInvalidPointer, __builtin_return_address(0));
    }
  }
  *instance = nullptr;
}

void ObjectAssign(const void* source, void* destination, std::uint32_t tableFieldOffset) {
  const ObjectMethodTable* kept = LoadTableField(destination, tableFieldOffset);
  // memmove tolerates source and destination being the same or overlapping. The source's table
  // pointer, copied along with the other bytes, is overwritten on the next line.
  std::memmove(destination, source, static_cast<std::size_t>(kept->instanceSize));
  StoreTableField(destination, tableFieldOffset, kept);
}

__attribute__((noinline)) void ObjectCheckTable(const ObjectMethodTable* table) {
  const std::int32_t size = table->instanceSize;
  // The sum is taken in unsigned arithmetic, so it wraps. For example, size 12 with check value
  // -12 gives 12 + 0xFFFFFFF4 = 0, which passes. Size 0 is rejected separately, because 0 + 0
  // would also sum to 0.
  const std::uint32_t sum = static_cast<std::uint32_t>(size) + static_cast<std::uint32_t>(table->checkValue);
  if (size == 0 || sum != 0) TerminateProgram(210, __builtin_return_address(0));
}

__attribute__((noinline)) const void* ObjectFindDynamic(const ObjectMethodTable* table, std::int32_t index) {
  ObjectDynamicTable* first = table->dynamicTable;
  if (first) {
    {
      CacheLocks::Guard guard(cacheLocks.For(first));
      // The index and address are read under one lock so they always belong together; a nil cached
      // address means the cache is empty.
      if (first->cacheAddress && first->cacheIndex == index) return first->cacheAddress;
    }
    // The walk starts at the type's own table and moves through its ancestors, returning the first
    // match. A descendant's entry therefore hides an ancestor's entry with the same index.
    for (const ObjectDynamicTable* d = first; d; d = d->ancestor) {
      for (std::uint32_t i = 0; i < d->count; ++i) {
        if (d->IndexAt(i) != index) continue;
        const void* target = d->AddressAt(i);
        // The entries are only read during the walk; the lock is needed just to store the cache
        // pair, and it is the first table's lock because the cache lives there.
        CacheLocks::Guard guard(cacheLocks.For(first));
        first->cacheIndex = index;
        first->cacheAddress = target;
        return target;
      }
    }
  }
  // Reached when the type has no dynamic table or when no table in the chain holds the index.
  TerminateProgram(210, __builtin_return_address(0));
}

namespace {
// The exported call form: a dynamic method that takes only the object.
__attribute__((noinline)) void ObjectCallDynamicExport(const ObjectMethodTable* table, std::int32_t index,
                                                       void* self) {
  // Only dynamic methods that take nothing but the object go through this export; other signatures
  // use the ObjectCallDynamic template.
  reinterpret_cast<void (*)(void*)>(const_cast<void*>(ObjectFindDynamic(table, index)))(self);
}
}  // namespace

TAVRIL_EXPORT(2265, "ObjectConstruct", Routine, &ObjectConstruct);
TAVRIL_EXPORT(2269, "ObjectDestruct", Routine, &ObjectDestruct);
TAVRIL_EXPORT(2319, "ObjectAssign", Routine, &ObjectAssign);
TAVRIL_EXPORT(2195, "ObjectCheckTable", Routine, &ObjectCheckTable);
TAVRIL_EXPORT(2252, "ObjectCallDynamic", Routine, &ObjectCallDynamicExport);

}  // namespace System
