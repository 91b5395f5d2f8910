/*
 * Tests System::DebuggerCall by trapping the SIGTRAP it raises. Each test installs OnBreakpoint as
 * the SIGTRAP handler, and the handler copies RAX, RDX and RCX from the interrupted context into
 * `seen`. The first test checks that the routine gets its arguments in order and that its result
 * is both returned and left in RAX at the trap. The second test checks that an exception escaping
 * the routine traps with the raise address in RAX, the language exception number in RDX and the
 * object in RCX. TearDown restores the earlier handler and checks that no exception frame is still
 * linked.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <ucontext.h>

#include <cstdint>

#include "exception_test_classes.h"
#include "runtime/exception_frames.h"

namespace {

using namespace TestExceptions;
namespace P = System::Platform;

// What a debugger would read at the breakpoint.
struct Breakpoint {
  // Counts traps, so a test can check that exactly one happened.
  int hits = 0;
  std::uintptr_t a = 0, b = 0, c = 0;
} seen;

void OnBreakpoint(int, siginfo_t*, void* raw) {
  // With SA_SIGINFO set, the third argument is the interrupted thread's ucontext_t, whose saved
  // general registers are read here.
  auto* uc = static_cast<ucontext_t*>(raw);
  ++seen.hits;
  seen.a = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RAX]);
  seen.b = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RDX]);
  seen.c = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RCX]);
}

struct DebuggerCallTest : testing::Test {
  struct sigaction old {};
  void SetUp() override {
    // Resets the record so hits and registers from an earlier test cannot satisfy this one.
    seen = Breakpoint{};
    struct sigaction sa {};
    sa.sa_sigaction = OnBreakpoint;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    // The previous SIGTRAP disposition is kept in `old` so TearDown can put it back.
    sigaction(SIGTRAP, &sa, &old);
  }
  void TearDown() override {
    sigaction(SIGTRAP, &old, nullptr);
    EXPECT_EQ(P::ExceptionChainHead(), P::kEndOfChain);
  }
};

std::uintptr_t Weighted(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t e,
                        std::uint32_t f, std::uint32_t g) {
  // Each argument lands in its own decimal digit, so 1..7 gives 7654321; a dropped, repeated or
  // swapped argument changes the digits. The ull literal makes the last product 64-bit.
  return a + 10 * b + 100 * c + 1000 * d + 10000 * e + 100000 * f + 1000000ull * g;
}

TEST_F(DebuggerCallTest, CallsTheRoutineWithTheArgumentsAndBreaksWithItsResult) {
  const std::uint32_t args[] = {1, 2, 3, 4, 5, 6, 7};
  std::uintptr_t r = System::DebuggerCall(reinterpret_cast<const void*>(&Weighted), 7, args);
  EXPECT_EQ(r, 7654321u);
  EXPECT_EQ(seen.hits, 1);
  EXPECT_EQ(seen.a, 7654321u);
  // On a normal return, only the result register is expected to be set; the other two read back as
  // zero.
  EXPECT_EQ(seen.b, 0u);
  EXPECT_EQ(seen.c, 0u);
}

System::TObject* raisedObject = nullptr;
std::uintptr_t Raises() {
  raisedObject = Make(&EBaseClass);
  System::RaiseObjectAt(raisedObject, reinterpret_cast<const void*>(0x1234));
}

TEST_F(DebuggerCallTest, AnEscapingExceptionBreaksWithAddressNumberAndObject) {
  std::uintptr_t r = System::DebuggerCall(reinterpret_cast<const void*>(&Raises), 0, nullptr);
  // When the routine raises, the value DebuggerCall returns is the raise address, 0x1234.
  EXPECT_EQ(r, 0x1234u);
  EXPECT_EQ(seen.hits, 1);
  EXPECT_EQ(seen.a, 0x1234u);
  EXPECT_EQ(seen.b, System::kLanguageException);
  EXPECT_EQ(seen.c, reinterpret_cast<std::uintptr_t>(raisedObject));
  raisedObject->Free();  // what happens to it is the debugger's business
}

}  // namespace
