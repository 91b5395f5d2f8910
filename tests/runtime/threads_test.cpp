/*
 * Exercises the runtime's thread layer end to end: threads are started with StartThread, which
 * stores the new ID through its out pointer, and are joined with Wait, which also accepts a thread
 * that has already ended. Thread functions report what they saw through a struct or a global
 * passed by pointer, and the tests read those values only after the join. The shared atomics such
 * as releaseBlockers, stopCounting and counter keep their values across tests in the one process,
 * so each test that relies on them sets them first. The death test creates thread slots in the
 * parent before forking, so the children never have to grow the shared module table.
 */
#include "runtime/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "exception_test_classes.h"
#include "runtime/exception_blocks.h"
#include "runtime/fpu_control.h"
#include "runtime/heap.h"
#include "runtime/module_table.h"
#include "runtime/platform/process.h"
#include "runtime/program.h"
#include "runtime/runtime_thread_variables.h"
#include "runtime/termination.h"
#include "support/processor_faults.h"

#if defined(__SANITIZE_ADDRESS__)
// True when the build uses AddressSanitizer, detected through the GCC macro or Clang's
// __has_feature; the two tests that cancel threads skip themselves when it is set.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

namespace {

using namespace std::chrono_literals;
using namespace TestExceptions;
namespace P = System::Platform;

// Waits for the thread to end; a thread that ended already is unknown.
void Wait(std::uint32_t id) {
  // DosWaitThread takes a pointer, so it is given a local copy and the caller's variable is left
  // as it is.
  std::uint32_t t = id;
  std::uint32_t rc = P::DosWaitThread(&t, P::DCWW_WAIT);
  // On failure ASSERT_TRUE returns only from Wait; the calling test keeps running but is marked
  // failed.
  ASSERT_TRUE(rc == 0 || rc == P::ERROR_INVALID_THREADID) << rc;
}

template <class Pred>
bool Eventually(Pred pred) {
  // Polls up to 400 times with 5 ms sleeps, about two seconds in all, then checks once more so
  // that a predicate which turns true during the last sleep still counts.
  for (int i = 0; i < 400; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return pred();
}

// Filled in by ProbeThread on the new thread. The fields before the two set fields record what the
// runtime had set up before the thread function ran. The two set fields, when nonzero, are written
// into that thread's runtime variables so that a later thread reusing the slot can reveal them.
struct Probe {
  std::uint32_t* storedId;
  std::uint32_t idSeenAtStart = 0;
  std::uint32_t ownId = 0;
  std::int32_t pendingIoError = -1;
  std::uint32_t fileOpenMode = 0;
  std::uint32_t textModes = 99;
  bool exceptionListEmpty = false;
  std::uint16_t controlWord = 0;
  std::int32_t setPendingIoError = 0;
  std::uint32_t setFileOpenMode = 0;
};

std::uint32_t ProbeThread(void* raw) {
  auto* p = static_cast<Probe*>(raw);
  // Reading through storedId at once checks that StartThread wrote the ID into the caller's
  // variable before the thread function began; a later write would leave 0 here.
  p->idSeenAtStart = *p->storedId;
  p->ownId = System::CurrentThreadId();
  System::RuntimeThreadVariables& tv = System::RuntimeThreadVars();
  p->pendingIoError = tv.pendingIoError;
  p->fileOpenMode = tv.fileOpenMode;
  // The OR is zero only when both text modes are zero, so one field covers both.
  p->textModes = tv.textReadMode | tv.textWriteMode;
  p->exceptionListEmpty = tv.activeExceptionList == nullptr;
  p->controlWord = System::GetControlWord();
  // Zero means leave the variable alone, so only the reused-slot test plants values for its
  // successor.
  if (p->setPendingIoError) tv.pendingIoError = p->setPendingIoError;
  if (p->setFileOpenMode) tv.fileOpenMode = p->setFileOpenMode;
  return 0;
}

TEST(RuntimeThreads, StartedThreadKnowsItsIdAndGetsTheRuntimeSetUp) {
  // The main thread has ID 1, so the started thread's ID is expected to differ from it.
  EXPECT_EQ(System::CurrentThreadId(), 1u);
  std::uint32_t id = 0;
  Probe p{&id};
  // Requests 65536 bytes of stack and no flags; the ID comes back through &id, the same variable
  // p.storedId points to.
  ASSERT_EQ(System::StartThread(0, 65536, ProbeThread, &p, 0, &id), 0u);
  // Only a successful start sets ThreadsStarted, and after this first start it reads 1.
  EXPECT_EQ(System::ThreadsStarted, 1);
  Wait(id);
  EXPECT_NE(id, 1u);
  EXPECT_EQ(p.idSeenAtStart, id) << "the ID is stored before the thread runs";
  EXPECT_EQ(p.ownId, id);
  EXPECT_EQ(p.controlWord & 0x1F3F, System::DefaultControlWord);
}

std::atomic<bool> releaseBlockers{false};
// Keeps its thread, and with it the thread's ID, alive until releaseBlockers is set, checking once
// per millisecond.
std::uint32_t Blocker(void*) {
  while (!releaseBlockers) std::this_thread::sleep_for(1ms);
  return 0;
}

TEST(RuntimeThreads, NewHighestIdStartsZeroedWithOpenMode42AndAReusedSlotIsClearedOfRuntimeState) {
  // Hold IDs until the next thread gets one above every slot made so far.
  releaseBlockers = false;
  std::vector<std::uint32_t> blockers;
  // An ID above slotCount has no slot in the module table yet, so its thread gets a newly made
  // slot.
  std::uint32_t slots = System::ProcessModuleTable()->slotCount;
  std::uint32_t id = 0;
  Probe fresh{&id};
  fresh.setPendingIoError = 5;
  fresh.setFileOpenMode = 0x20;
  // Each round starts a suspended blocker and keeps it while its ID fits an existing slot; the
  // loop stops at the first ID past the table. For example, with slotCount 3, a start that returns
  // 4 ends the loop.
  for (;;) {
    std::uint32_t next = 0;
    ASSERT_EQ(System::StartThread(0, 0, Blocker, nullptr, System::ThreadStartSuspended, &next), 0u);
    if (next > slots) {
      // That ID is new: end the blocker unrun and give the ID to the probe.
      ASSERT_EQ(System::AbortThread(next), 0u);
      // Waiting makes sure the aborted thread has given up the ID before the probe asks for one.
      Wait(next);
      break;
    }
    blockers.push_back(next);
    // Caps the loop at 5000 blockers, so the test fails instead of running on if no ID ever passes
    // slotCount.
    ASSERT_LT(blockers.size(), 5000u);
  }
  // The blockers were created suspended; continuing them lets them reach their wait loop so that
  // releaseBlockers can end them later.
  for (std::uint32_t b : blockers) System::ContinueThread(b);
  // The blocked threads hold every lower ID, so the probe gets the new one.
  ASSERT_EQ(System::StartThread(0, 0, ProbeThread, &fresh, 0, &id), 0u);
  Wait(id);
  EXPECT_GT(id, slots);
  // A newly made slot starts zeroed except for the file open mode, which starts at 0x42.
  EXPECT_EQ(fresh.pendingIoError, 0);
  EXPECT_EQ(fresh.fileOpenMode, 0x42u);
  EXPECT_EQ(fresh.textModes, 0u);
  EXPECT_TRUE(fresh.exceptionListEmpty);
  // The next thread reuses that ID and slot: the runtime's pending error is
  // cleared, the rest of the slot is what the predecessor left.
  std::uint32_t id2 = 0;
  Probe reused{&id2};
  // Every blocker is still running, so the lowest free ID is again the one the first probe has
  // just released.
  ASSERT_EQ(System::StartThread(0, 0, ProbeThread, &reused, 0, &id2), 0u);
  Wait(id2);
  // The blockers are released only after the second probe has ended, which keeps the lower IDs
  // taken until then.
  releaseBlockers = true;
  for (std::uint32_t b : blockers) Wait(b);
  EXPECT_EQ(id2, id);
  // The first probe planted 5 and 0x20; pendingIoError comes back as 0 while fileOpenMode still
  // holds 0x20.
  EXPECT_EQ(reused.pendingIoError, 0);
  EXPECT_EQ(reused.fileOpenMode, 0x20u);
  // The main thread's own copies were never touched.
  EXPECT_EQ(System::RuntimeThreadVars().pendingIoError, 0);
}

std::atomic<long> counter{0};
std::atomic<bool> stopCounting{false};
// Relaxed increments are enough because the tests only check that the counter grows or stands
// still.
std::uint32_t Count(void*) {
  while (!stopCounting) counter.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

TEST(RuntimeThreads, PauseAndContinue) {
  stopCounting = false;
  counter = 0;
  std::uint32_t id = 0;
  ASSERT_EQ(System::StartThread(0, 0, Count, nullptr, 0, &id), 0u);
  // Reaching 1000 increments shows the thread is running before it is paused.
  ASSERT_TRUE(Eventually([] { return counter > 1000; }));
  ASSERT_EQ(System::PauseThread(id), 0u);
  EXPECT_EQ(System::PauseThread(id), 0u) << "a second pause is harmless";
  // If the counter moves during the 30 ms sleep, the pause did not hold the thread.
  long at = counter;
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(counter.load(), at) << "a paused thread stands still";
  ASSERT_EQ(System::ContinueThread(id), 0u);
  // After continuing, the thread must add another 1000 on top of the value it was paused at.
  EXPECT_TRUE(Eventually([&] { return counter > at + 1000; }));
  stopCounting = true;
  Wait(id);
  // 9999 is used as an unknown ID; pause, continue and abort each report ERROR_INVALID_THREADID
  // for it.
  EXPECT_EQ(System::PauseThread(9999), P::ERROR_INVALID_THREADID);
  EXPECT_EQ(System::ContinueThread(9999), P::ERROR_INVALID_THREADID);
  EXPECT_EQ(System::AbortThread(9999), P::ERROR_INVALID_THREADID);
}

std::atomic<bool> ran{false};
std::uint32_t MarkRan(void*) {
  ran = true;
  return 0;
}

TEST(RuntimeThreads, CreatedSuspendedRunsOnlyWhenContinued) {
  ran = false;
  std::uint32_t id = 0;
  ASSERT_EQ(System::StartThread(0, 0, MarkRan, nullptr, System::ThreadStartSuspended, &id), 0u);
  // The 50 ms give a thread that wrongly started running enough time to set ran.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(ran);
  ASSERT_EQ(System::ContinueThread(id), 0u);
  Wait(id);
  EXPECT_TRUE(ran);
}

std::atomic<bool> sleeperAfterAbort{false};
// Loops on 2 ms sleeps; each sleep gives the abort a wait at which to end the thread, and nothing
// in this file sets sleeperAfterAbort.
std::uint32_t Sleeper(void*) {
  for (;;) {
    std::this_thread::sleep_for(2ms);
    if (sleeperAfterAbort) return 1;
  }
}

TEST(RuntimeThreads, AbortEndsAThreadAtItsNextWait) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer's sigaltstack interception fails a stack check while a cancelled "
                    "thread unwinds; the plain builds run this test";
  }
  std::uint32_t id = 0;
  ASSERT_EQ(System::StartThread(0, 0, Sleeper, nullptr, 0, &id), 0u);
  // Gives the thread time to enter its sleep loop before the abort.
  std::this_thread::sleep_for(10ms);
  ASSERT_EQ(System::AbortThread(id), 0u);
  Wait(id);
  std::uint32_t t = id;
  // DCWW_NOWAIT checks, without blocking, that the ID is no longer known.
  EXPECT_EQ(P::DosWaitThread(&t, P::DCWW_NOWAIT), P::ERROR_INVALID_THREADID) << "it has ended";
  EXPECT_FALSE(sleeperAfterAbort);
}

// Each flag stays false unless Finisher reaches the line that sets it.
struct FinishProbe {
  bool afterFinish = false;
  bool finallyRan = false;
};
// Depth runs from 10 down to 0 and never equals -1, but the volatile comparison keeps the compiler
// from folding FinishDeep into a loop, so FinishThread really is called ten frames deep.
volatile int neverReached = -1;
[[gnu::noinline]] int FinishDeep(int depth) {
  if (depth == neverReached) return 0;
  // Ends the thread with code 5 from the deepest frame; none of the ten callers is expected to get
  // control back.
  if (depth == 0) System::FinishThread(5);
  return FinishDeep(depth - 1) + 1;
}
std::uint32_t Finisher(void* raw) {
  auto* p = static_cast<FinishProbe*>(raw);
  // FinishDeep runs inside TryFinally, so a finally block is pending when FinishThread is called;
  // the test checks that it never runs.
  System::TryFinally([] { FinishDeep(10); }, [&] { p->finallyRan = true; });
  p->afterFinish = true;
  return 0;
}

TEST(RuntimeThreads, FinishThreadEndsAtOnceWithoutFinallyBlocks) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer's sigaltstack interception fails a stack check while a cancelled "
                    "thread unwinds; the plain builds run this test";
  }
  FinishProbe p;
  std::uint32_t id = 0;
  ASSERT_EQ(System::StartThread(0, 0, Finisher, &p, 0, &id), 0u);
  Wait(id);
  EXPECT_FALSE(p.afterFinish);
  EXPECT_FALSE(p.finallyRan);
}

TEST(RuntimeThreads, FailedStartReturnsTheCodeAndLeavesNoHeapBlock) {
  // Allocating and releasing 16 bytes makes the heap create its first chunk, so the free-byte sum
  // and chunk count below start from a fixed baseline.
  System::ReleaseMemory(System::AllocateMemory(16), 16);  // the heap's first chunk exists
  // Adds up freeBytes over every chunk WalkHeapChunks visits, passing the running total through
  // the void pointer.
  auto freeBytes = [] {
    std::uint64_t sum = 0;
    System::WalkHeapChunks([](const System::HeapChunkView& v, void* s) { *static_cast<std::uint64_t*>(s) += v.freeBytes; },
                           &sum);
    return sum;
  };
  std::uint64_t before = freeBytes();
  std::size_t chunks = System::HeapChunkCount();
  std::uint8_t started = System::ThreadsStarted;
  // ThreadsStarted is zeroed so that any change by the failed call shows, and it is restored
  // afterwards for the tests that follow.
  System::ThreadsStarted = 0;
  std::uint32_t id = 12345;
  // The flags value 4 makes StartThread fail with ERROR_INVALID_PARAMETER; the preset 12345 shows
  // that id is left unwritten.
  EXPECT_EQ(System::StartThread(0, 0, MarkRan, nullptr, 4, &id), P::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(id, 12345u);
  EXPECT_EQ(System::ThreadsStarted, 0) << "only a successful start sets it";
  System::ThreadsStarted = started;
  // An unchanged free-byte total and chunk count mean any block taken for the thread was given
  // back.
  EXPECT_EQ(freeBytes(), before);
  EXPECT_EQ(System::HeapChunkCount(), chunks);
  EXPECT_EQ(System::CheckHeapInvariants(), nullptr);
}

volatile int depthReached = 0;
// Each level holds a volatile 1024-byte array, so 150 levels need more than 150 KB of stack;
// depthReached gets to 0 only if the whole recursion fits.
[[gnu::noinline]] int UseStack(int depth) {
  volatile char pad[1024];
  pad[0] = static_cast<char>(depth);
  depthReached = depth;
  if (depth == 0) return pad[0];
  return UseStack(depth - 1) + pad[0];
}
std::uint32_t DeepThread(void*) { return static_cast<std::uint32_t>(UseStack(150)); }

TEST(RuntimeThreads, SmallStackRequestsAreRaisedToAFloor) {
  std::uint32_t id = 0;
  // A 4096-byte request is far below what UseStack(150) needs, so the test passes only if
  // StartThread raises the request.
  ASSERT_EQ(System::StartThread(0, 4096, DeepThread, nullptr, 0, &id), 0u);
  Wait(id);
  EXPECT_EQ(depthReached, 0);
}

using TestSupport::kUnmapped;
using TestSupport::ReadThrough;

std::uint32_t FaultAndCatch(void* raw) {
  auto* caught = static_cast<std::uint32_t*>(raw);
  for (int i = 0; i < 3; ++i) {
    // Each of three rounds reads unmapped memory and counts the catch when the object's OS number
    // is 0xC0000005, so a total of 3 means every fault was caught on this thread.
    System::TryExcept([] { ReadThrough(kUnmapped); }, [&](System::TObject* e) { *caught += OsNumber(e) == 0xC0000005u; });
  }
  return 0;
}

TEST(RuntimeThreads, ProcessorExceptionsAreDispatchedOnTheFaultingThread) {
  OsExceptionHooks hooks;
  std::uint32_t caught = 0;
  std::uint32_t id = 0;
  ASSERT_EQ(System::StartThread(0, 0, FaultAndCatch, &caught, 0, &id), 0u);
  Wait(id);
  EXPECT_EQ(caught, 3u);
}

std::uint32_t RaiseUnhandled(void*) { System::RaiseObject(Make(&EBaseClass)); }
volatile int stopAt = -1;
[[gnu::noinline]] int Recurse(int depth) {
  volatile char pad[512];
  pad[0] = static_cast<char>(depth);
  // stopAt stays -1 while depth only grows, so Recurse keeps descending until the stack runs out;
  // each frame adds a 512-byte volatile array.
  if (depth == stopAt) return 0;
  return Recurse(depth + 1) + pad[0];
}
std::uint32_t Overflow(void*) { return static_cast<std::uint32_t>(Recurse(0)); }

// The process module table is a named shared region, which a forked child
// shares with its parent: a child must not grow it. Slots for the IDs the
// children's threads get are made here, in the parent.
void MakeThreadSlotsInThisProcess() {
  // Both blockers are started before either is released, so they hold two IDs at once and the
  // table gets a slot for each.
  std::uint32_t ids[2] = {};
  for (std::uint32_t& id : ids) ASSERT_EQ(System::StartThread(0, 0, Blocker, nullptr, System::ThreadStartSuspended, &id), 0u);
  for (std::uint32_t id : ids) {
    System::ContinueThread(id);
  }
  // Lets both blockers leave their loop; the flag stays set after this returns.
  releaseBlockers = true;
  for (std::uint32_t id : ids) Wait(id);
}

TEST(RuntimeThreadsDeathTest, UnhandledOnASecondaryThreadEndsTheProcess) {
  MakeThreadSlotsInThisProcess();
  // run starts fn, waits for it, prints survived and halts with 0. The expected output has no
  // survived, so the process must end from inside the secondary thread with the runtime error's
  // code.
  auto run = [](System::ThreadFunction fn) {
    std::uint32_t id = 0;
    System::StartThread(0, 0, fn, nullptr, 0, &id);
    Wait(id);
    std::fputs("survived", stderr);
    System::HaltProgram(0);
  };
  EXPECT_EXIT(run(RaiseUnhandled), testing::ExitedWithCode(217), "^Runtime error 217 at [0-9A-F]+ TID=[0-9]+\\.\r\n$");
  EXPECT_EXIT(run(Overflow), testing::ExitedWithCode(202),
              "^Runtime error 202 at [0-9A-F]+ \\(Exception 80010001\\) TID=[0-9]+\\.\r\n$");
}

}  // namespace
