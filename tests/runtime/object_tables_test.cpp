/*
 * Tests the object-table runtime against hand-built tables laid out the way a compiler emits them:
 * a base and a derived type, each with a method table whose header holds the instance size, its
 * negation as a check value and a link to a dynamic-method table. ObjectConstruct and
 * ObjectDestruct adopt or allocate an instance and store the table at a given field offset,
 * ObjectAssign copies instances and ObjectCheckTable validates a header. ObjectCallDynamic and
 * ObjectFindDynamic search the dynamic-table chain and cache the last index and address in the
 * first table. The fixture clears the call counters and that cache before each test and checks the
 * heap after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "runtime/heap.h"
#include "runtime/object_tables.h"
#include "runtime/platform/memory.h"

namespace {

using System::ObjectDynamicTable;
using System::ObjectDynamicTableOf;
using System::ObjectMethodTable;
using System::ObjectMethodTableOf;

// Two object types as a compiler lays them out: TBase (24 bytes: a field,
// the method-table field at offset 8, a field) and TDerived (40 bytes).
struct TBase {
  std::int64_t a;
  // Sits at offset 8, matching kTableField, where ObjectConstruct stores the method table.
  const ObjectMethodTable* table;
  std::int64_t b;
};
struct TDerived {
  std::int64_t a;
  const ObjectMethodTable* table;
  std::int64_t b;
  // c and d make TDerived 40 bytes, so its instances need a different heap size from TBase's 24.
  std::int64_t c;
  std::int64_t d;
};
constexpr std::uint32_t kTableField = 8;

// Counts calls per method: index 0 for BaseFirst, 1 for BaseSecond, 2 for DerivedFirst and 3 for
// Replacement. The tests read these counts to see which entry a dynamic call reached.
int calls[8];
void BaseFirst(void*) { ++calls[0]; }
void BaseSecond(void*) { ++calls[1]; }
void DerivedFirst(void*) { ++calls[2]; }
void Replacement(void*) { ++calls[3]; }
// Returns field b plus the argument: with b = 5 and plus = 10, the call through index 7 returns
// 15.
std::int64_t ReadB(void* self, std::int64_t plus) { return static_cast<TBase*>(self)->b + plus; }

// The base type's own dynamic methods -1 and 5; the derived type overrides
// -1 and adds -2.
ObjectDynamicTableOf<2> baseDynamics{
    {nullptr, nullptr, 0, 2},
    {{-1, 5}, {reinterpret_cast<const void*>(&BaseFirst), reinterpret_cast<const void*>(&BaseSecond)}}};
// The parent link points at the base header, so a lookup that misses here goes on into
// baseDynamics. The indices -1, -2 and 7 are stored before their three addresses.
ObjectDynamicTableOf<3> derivedDynamics{
    {&baseDynamics.header, nullptr, 0, 3},
    {{-1, -2, 7},
     {reinterpret_cast<const void*>(&DerivedFirst), reinterpret_cast<const void*>(&Replacement),
      reinterpret_cast<const void*>(&ReadB)}}};

// The header holds the instance size, its negation as the check value that ObjectCheckTable
// requires, and the dynamic table; the virtual methods follow in order.
ObjectMethodTableOf<1> baseTable{{sizeof(TBase), -static_cast<std::int32_t>(sizeof(TBase)), &baseDynamics.header},
                                 {reinterpret_cast<const void*>(&BaseFirst)}};
ObjectMethodTableOf<2> derivedTable{
    {sizeof(TDerived), -static_cast<std::int32_t>(sizeof(TDerived)), &derivedDynamics.header},
    {reinterpret_cast<const void*>(&BaseFirst), reinterpret_cast<const void*>(&DerivedFirst)}};
// A 16-byte type with no dynamic table, so every dynamic call through it must fail.
ObjectMethodTableOf<0> noDynamics{{16, -16, nullptr}, {}};

struct ObjectTables : testing::Test {
  void SetUp() override {
    std::memset(calls, 0, sizeof calls);
    // The cache lives in a global table and would carry over from earlier tests, so it is cleared
    // to keep each test's cache checks independent.
    derivedDynamics.header.cacheAddress = nullptr;
    derivedDynamics.header.cacheIndex = 0;
  }
  // CheckHeapInvariants returns null while the heap is consistent, so a test that leaves the heap
  // broken fails here.
  void TearDown() override { EXPECT_EQ(System::CheckHeapInvariants(), nullptr); }
};

TEST_F(ObjectTables, LayoutsAreTheCompilersLayouts) {
  // The size sits at offset 0, then the 32-bit check value at 4, then the dynamic-table pointer at
  // 8.
  EXPECT_EQ(offsetof(ObjectMethodTable, checkValue), 4u);
  EXPECT_EQ(offsetof(ObjectMethodTable, dynamicTable), 8u);
  EXPECT_EQ(derivedTable.header.Method(1), reinterpret_cast<const void*>(&DerivedFirst));
  EXPECT_EQ(offsetof(ObjectDynamicTable, cacheAddress), 8u);
  EXPECT_EQ(offsetof(ObjectDynamicTable, cacheIndex), 16u);
  EXPECT_EQ(offsetof(ObjectDynamicTable, count), 20u);
  EXPECT_EQ(offsetof(ObjectDynamicTableOf<3>, entries), 24u);
  // Three 4-byte indices (12 bytes) come before three 8-byte addresses (24 bytes), with no padding
  // between them.
  EXPECT_EQ(sizeof(System::ObjectDynamicEntries<3>), 12u + 24u);
  EXPECT_EQ(derivedDynamics.header.IndexAt(2), 7);
  EXPECT_EQ(derivedDynamics.header.AddressAt(2), reinterpret_cast<const void*>(&ReadB));
}

TEST_F(ObjectTables, ConstructWithoutTableIsAnOrdinaryMethodCall) {
  TBase object{1, nullptr, 2};
  const ObjectMethodTable* table = nullptr;
  void* instance = &object;
  // With no table the call still reports that the constructor body should run, and neither the
  // instance pointer nor the table field is touched.
  EXPECT_TRUE(System::ObjectConstruct(&table, &instance, kTableField));
  EXPECT_EQ(object.table, nullptr);
  EXPECT_EQ(instance, &object);
}

TEST_F(ObjectTables, StaticInstanceGetsItsTableAndIsNeverReleased) {
  static TBase object{};
  const ObjectMethodTable* table = &baseTable.header;
  void* instance = &object;
  EXPECT_TRUE(System::ObjectConstruct(&table, &instance, kTableField));
  EXPECT_EQ(object.table, &baseTable.header);
  EXPECT_EQ(table, nullptr) << "the hidden table argument is cleared";
  // A failing constructor ends with the destructor, its release flag being
  // the hidden table argument: nothing is released, the instance is gone.
  System::ObjectDestruct(reinterpret_cast<std::uintptr_t>(table), &instance, kTableField);
  EXPECT_EQ(instance, nullptr);
  // The table field stays set; only the caller's pointer is cleared.
  EXPECT_EQ(object.table, &baseTable.header);
}

TEST_F(ObjectTables, HeapInstancesComeAndGoWithTheTablesSize) {
  // Keeps the chunk in use, so that it is not given back when the instance goes.
  void* keeper = System::AllocateMemory(8);
  const ObjectMethodTable* table = &derivedTable.header;
  void* instance = nullptr;
  ASSERT_TRUE(System::ObjectConstruct(&table, &instance, kTableField));
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(table, &derivedTable.header);
  EXPECT_EQ(static_cast<TDerived*>(instance)->table, &derivedTable.header);
  void* address = instance;
  // Release flag 1 frees the instance, using the size from the table found at offset 8, and clears
  // the pointer.
  System::ObjectDestruct(1, &instance, kTableField);
  EXPECT_EQ(instance, nullptr);
  // The whole block went back: the next instance of that size takes it.
  table = &derivedTable.header;
  ASSERT_TRUE(System::ObjectConstruct(&table, &instance, kTableField));
  EXPECT_EQ(instance, address);
  System::ObjectDestruct(1, &instance, kTableField);
  // keeper is freed only after both instances are gone, so TearDown's heap check sees everything
  // returned.
  System::ReleaseMemory(keeper, 8);
}

std::uint32_t AnswerNil(std::uint32_t) { return 1; }

TEST_F(ObjectTables, ConstructionStopsWhenTheHeapHookAnswersNil) {
  static ObjectMethodTableOf<0> huge{{0x100000, -0x100000, nullptr}, {}};
  const ObjectMethodTable* table = &huge.header;
  void* instance = nullptr;
  // A limit one byte above what is already mapped makes the 0x100000-byte request fail, so the
  // heap error hook is consulted.
  System::Platform::SetMemoryLimitForTesting(System::Platform::OutstandingRegionBytes() + 1);
  // With the hook answering 1, the failed allocation yields nil: ObjectConstruct then returns
  // false and leaves the instance null.
  System::HeapErrorHook = AnswerNil;
  const bool goesOn = System::ObjectConstruct(&table, &instance, kTableField);
  // The hook and the limit are reset before any check, so later tests get the normal heap.
  System::HeapErrorHook = nullptr;
  System::Platform::SetMemoryLimitForTesting(0);
  EXPECT_FALSE(goesOn);
  EXPECT_EQ(instance, nullptr);
}

TEST_F(ObjectTables, AssignCopiesTheDestinationTypeAndKeepsItsTable) {
  TDerived source{1, &derivedTable.header, 2, 3, 4};
  struct {
    TBase base;
    std::int64_t after;
  } destination{{10, &baseTable.header, 20}, 99};
  // The copy length comes from the destination's table (24 bytes for TBase), not from the source's
  // 40 bytes, and the destination keeps its own table field.
  System::ObjectAssign(&source, &destination.base, kTableField);
  EXPECT_EQ(destination.base.a, 1);
  EXPECT_EQ(destination.base.b, 2);
  EXPECT_EQ(destination.base.table, &baseTable.header);
  EXPECT_EQ(destination.after, 99) << "only the ancestor's instance size is copied";
}

TEST_F(ObjectTables, CheckTableAcceptsOnlyANegatedSize) {
  System::ObjectCheckTable(&baseTable.header);
  System::ObjectCheckTable(&noDynamics.header);
  static ObjectMethodTableOf<0> zeroed{};
  static ObjectMethodTableOf<0> badCheck{{16, -15, nullptr}, {}};
  EXPECT_EXIT(System::ObjectCheckTable(&zeroed.header), testing::ExitedWithCode(210),
              "^Runtime error 210 at [0-9A-F]+ TID=1\\.\r\n$");
  EXPECT_EXIT(System::ObjectCheckTable(&badCheck.header), testing::ExitedWithCode(210), "^Runtime error 210 at ");
}

TEST_F(ObjectTables, DynamicCallsSearchTheChainAndCacheInTheFirstTable) {
  TDerived object{0, &derivedTable.header, 5, 0, 0};
  ObjectDynamicTable& cache = derivedDynamics.header;
  // The search starts in derivedDynamics, whose -1 entry hides the base's, and the pair it finds
  // is stored in the first table's cache.
  System::ObjectCallDynamic<void()>(&derivedTable.header, -1, &object);
  EXPECT_EQ(calls[2], 1) << "the derived table hides the ancestor's entry";
  EXPECT_EQ(cache.cacheIndex, -1);
  EXPECT_EQ(cache.cacheAddress, reinterpret_cast<const void*>(&DerivedFirst));
  // A second call with the same index takes the cache: a changed entry in
  // the table is not seen.
  derivedDynamics.entries.addresses[0] = reinterpret_cast<const void*>(&Replacement);
  System::ObjectCallDynamic<void()>(&derivedTable.header, -1, &object);
  EXPECT_EQ(calls[2], 2);
  EXPECT_EQ(calls[3], 0);
  derivedDynamics.entries.addresses[0] = reinterpret_cast<const void*>(&DerivedFirst);
  // Another index replaces the pair; one only the ancestor holds is found
  // there and cached in the first table.
  System::ObjectCallDynamic<void()>(&derivedTable.header, 5, &object);
  EXPECT_EQ(calls[1], 1);
  EXPECT_EQ(cache.cacheIndex, 5);
  EXPECT_EQ(cache.cacheAddress, reinterpret_cast<const void*>(&BaseSecond));
  EXPECT_EQ(baseDynamics.header.cacheAddress, nullptr);
  // Arguments pass through; the result comes back.
  EXPECT_EQ((System::ObjectCallDynamic<std::int64_t(std::int64_t)>(&derivedTable.header, 7, &object, 10)), 15);
}

TEST_F(ObjectTables, UnknownDynamicIndexIsRuntimeError210) {
  TBase object{0, &baseTable.header, 0};
  // -9 is in neither table of the chain, so reaching the end of the chain ends the program with
  // error 210.
  EXPECT_EXIT(System::ObjectCallDynamic<void()>(&baseTable.header, -9, &object), testing::ExitedWithCode(210),
              "^Runtime error 210 at ");
  // A method table without a dynamic table fails the same way for any index.
  EXPECT_EXIT(System::ObjectCallDynamic<void()>(&noDynamics.header, -1, &object), testing::ExitedWithCode(210),
              "^Runtime error 210 at ");
}

TEST_F(ObjectTables, CachePairNeverMixesIndicesAcrossThreads) {
  // Two threads alternate two indices through the same first table; every
  // call must reach the method of the index it asked for.
  std::atomic<int> wrong{0};
  auto worker = [&](std::int32_t index, const void* expected) {
    for (int i = 0; i < 20000; ++i) {
      // Each lookup may replace the cache pair with the other thread's index, so an index read
      // with the other thread's address would return the wrong method here.
      if (System::ObjectFindDynamic(&derivedTable.header, index) != expected) ++wrong;
    }
  };
  std::thread a(worker, -1, reinterpret_cast<const void*>(&DerivedFirst));
  std::thread b(worker, 5, reinterpret_cast<const void*>(&BaseSecond));
  a.join();
  b.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
