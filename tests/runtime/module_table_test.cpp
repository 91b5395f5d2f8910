#include "runtime/module_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/platform/memory.h"
#include "runtime/platform/process.h"
#include "runtime/platform/time.h"
#include "runtime/runtime_thread_variables.h"

namespace {

namespace P = System::Platform;

struct ModuleWithVars {
  System::ModuleDescriptor descriptor;
  std::uint64_t vars[4];
};

ModuleWithVars moduleA;
ModuleWithVars moduleEmpty;

void RegisterA() {
  static bool done = false;
  if (done) return;
  done = true;
  moduleA.descriptor = {moduleA.vars, moduleA.vars + 4, &moduleA, -1};
  System::LibraryEntry(&moduleA.descriptor, 0);
}

std::uint32_t RecordCount() {
  std::uint32_t n = 0;
  System::ModuleRecord* r = System::ModuleRecords();
  while (reinterpret_cast<std::uintptr_t>(r[n].templateStart) != ~std::uintptr_t{0}) ++n;
  return n;
}

TEST(ModuleTable, NamedBlockLayout) {
  ASSERT_NE(System::ProcessModuleTable(), nullptr);
  // The block can be found by its name from anywhere in the process.
  std::string name = "\\SHAREMEM\\QL" + std::to_string(P::CurrentProcessId());
  void* found = nullptr;
  ASSERT_EQ(P::DosGetNamedSharedMem(&found, name.c_str(), P::PAG_READ | P::PAG_WRITE), 0u);
  // A second mapping of the same block sees the same records.
  EXPECT_EQ(std::memcmp(found, System::ProcessModuleTable(), System::kModuleTableBytes), 0);
  P::DosFreeMem(found);
  // The runtime registered itself first.
  EXPECT_EQ(System::ModuleRecords()[0].templateStart, &System::RuntimeThreadTemplate);
}

TEST(ModuleTable, ModulesWithoutThreadVariablesGetNoRecord) {
  std::uint32_t before = RecordCount();
  moduleEmpty.descriptor = {moduleEmpty.vars, moduleEmpty.vars, &moduleEmpty, -1};
  System::LibraryEntry(&moduleEmpty.descriptor, 0);
  EXPECT_EQ(RecordCount(), before);
}

TEST(ModuleTable, ThreadVariablesAreCopiesPerThread) {
  RegisterA();
  auto* mine = System::ThreadVariable(&moduleA.vars[1]);
  EXPECT_NE(static_cast<void*>(mine), static_cast<void*>(&moduleA.vars[1]));
  *mine = 0x1111;
  EXPECT_EQ(moduleA.vars[1], 0u) << "the template must stay untouched";
  // Outside every template an address is its own variable.
  int outside = 0;
  EXPECT_EQ(System::ThreadVariableAddress(&outside), &outside);
  // The runtime's own variables live in the same area.
  EXPECT_EQ(System::RuntimeThreadVars().fileOpenMode, 0x42u);
}

struct ThreadProbe {
  std::uint64_t seenBefore = 99;
  std::uint32_t tid = 0;
  std::uint32_t slotsAfter = 0;
  std::uint32_t fileOpenMode = 0;
};

// The probes stay alive until all of them have looked, so no two of them
// share a (reused) thread ID and slot.
std::atomic<int> probesArrived{0};
constexpr int kProbes = 3;

std::uint32_t ThreadBody(void* arg) {
  auto* probe = static_cast<ThreadProbe*>(arg);
  probe->tid = P::CurrentThreadId();
  System::EnsureThreadSlots(System::ProcessModuleTable()->perThreadSize);
  probe->slotsAfter = System::ProcessModuleTable()->slotCount;
  probe->seenBefore = *System::ThreadVariable(&moduleA.vars[1]);
  *System::ThreadVariable(&moduleA.vars[1]) = 0x2222;
  probe->fileOpenMode = System::RuntimeThreadVars().fileOpenMode;
  probesArrived.fetch_add(1);
  while (probesArrived.load() < kProbes) P::DosSleep(1);
  return 0;
}

TEST(ModuleTable, NewThreadGrowsTheAreaAndEarlierValuesSurvive) {
  RegisterA();
  *System::ThreadVariable(&moduleA.vars[1]) = 0x1111;
  std::uint32_t slotsBefore = System::ProcessModuleTable()->slotCount;
  // Hold the low IDs so the new thread's ID is above the slot count.
  ThreadProbe probes[kProbes];
  std::uint32_t tids[kProbes];
  probesArrived = 0;
  for (int i = 0; i < kProbes; ++i) ASSERT_EQ(P::DosCreateThread(&tids[i], ThreadBody, &probes[i], 0, 0), 0u);
  for (int i = 0; i < kProbes; ++i) P::DosWaitThread(&tids[i], P::DCWW_WAIT);
  std::uint32_t maxTid = 0;
  for (int i = 0; i < kProbes; ++i) {
    EXPECT_EQ(probes[i].seenBefore, 0u) << "a new slot starts zero-filled";
    if (probes[i].tid > maxTid) maxTid = probes[i].tid;
  }
  EXPECT_EQ(System::ProcessModuleTable()->slotCount, std::max(slotsBefore, maxTid));
  EXPECT_EQ(*System::ThreadVariable(&moduleA.vars[1]), 0x1111u) << "the main thread's value was lost";
}

TEST(ModuleTable, UnloadFreesTheRecordButKeepsItsRoom) {
  static ModuleWithVars moduleB;
  moduleB.descriptor = {moduleB.vars, moduleB.vars + 2, &moduleB, -1};
  System::LibraryEntry(&moduleB.descriptor, 0);
  std::uint32_t size = System::ProcessModuleTable()->perThreadSize;
  System::LibraryEntry(&moduleB.descriptor, 1);
  EXPECT_EQ(System::ProcessModuleTable()->perThreadSize, size);
  EXPECT_EQ(System::ThreadVariableAddress(&moduleB.vars[0]), &moduleB.vars[0]);
}

}  // namespace

namespace {

std::uint32_t GrowSlots(void*) {
  System::EnsureThreadSlots(System::ProcessModuleTable()->perThreadSize);
  return 0;
}

[[noreturn]] void GrowInChild() {
  std::uint32_t tids[6];
  for (auto& t : tids) P::DosCreateThread(&t, GrowSlots, nullptr, 0, 0);
  for (auto& t : tids) P::DosWaitThread(&t, P::DCWW_WAIT);
  std::_Exit(System::ProcessModuleTable()->slotCount >= 2 ? 5 : 6);
}

// A forked child works on its own copy of the module table: what it changes
// must not reach the parent, and its end must not remove the parent's block.
TEST(ModuleTableDeathTest, ForkedChildGetsItsOwnCopy) {
  System::ModuleTableHeader before = *System::ProcessModuleTable();
  EXPECT_EXIT(GrowInChild(), testing::ExitedWithCode(5), "");
  EXPECT_EQ(System::ProcessModuleTable()->area, before.area);
  EXPECT_EQ(System::ProcessModuleTable()->slotCount, before.slotCount);
  std::string name = "\\SHAREMEM\\QL" + std::to_string(P::CurrentProcessId());
  void* found = nullptr;
  EXPECT_EQ(P::DosGetNamedSharedMem(&found, name.c_str(), P::PAG_READ), 0u);
  if (found) P::DosFreeMem(found);
}

}  // namespace
