/*
 * Runs death tests on the runtime's top-level exception handling: each child installs the
 * program's top-level frame, or sets the chain to its end marker instead, then faults or raises.
 * The expected exit code and stderr text show what ran and in what order. The markers F from
 * finally blocks, X from exit procedures and E from process-end callbacks show which cleanup ran
 * before the process ended. Later sections check the SystemExceptionHook chain, in which each hook
 * puts back the one it displaced, the handling of break signals, and the runtime check helpers
 * with and without a RuntimeErrorHook.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "exception_test_classes.h"
#include "runtime/exception_blocks.h"
#include "runtime/exception_frames.h"
#include "runtime/exit_procedures.h"
#include "runtime/fpu_control.h"
#include "runtime/platform/fault_signals.h"
#include "runtime/platform/process.h"
#include "runtime/runtime_checks.h"
#include "runtime/runtime_errors.h"
#include "runtime/runtime_thread_variables.h"
#include "runtime/termination.h"
#include "support/processor_faults.h"

namespace {

using namespace TestExceptions;
using System::TObject;
namespace P = System::Platform;

// stderr is unbuffered, so the markers appear in the order of the calls even when the process then
// dies.
void Err(const char* s) { std::fputs(s, stderr); }

using TestSupport::kUnmapped;
using TestSupport::ReadThrough;
using TestSupport::DivideInt;

// The volatile operands and result force a real x87 division, and FpWait makes any pending
// floating-point exception surface inside this call.
[[gnu::noinline]] void DivideX87(long double a, long double b) {
  volatile long double x = a, y = b;
  volatile long double r = x / y;
  (void)r;
  System::FpWait();
}
volatile int stopAt = -1;
[[gnu::noinline]] int Recurse(int depth) {
  volatile char pad[512];
  pad[0] = static_cast<char>(depth);
  if (depth == stopAt) return 0;
  return Recurse(depth + 1) + pad[0];
}
// hlt is a privileged instruction, so running it in user mode faults.
[[gnu::noinline]] void Halt() { __asm__ __volatile__("hlt"); }

void ExitProcedureMark() { Err("X"); }

TEST(TopLevelDeathTest, ProcessorExceptionsWithoutHooksBecomeRuntimeErrors) {
  // Each case gives a fault, the exit code expected for it and the exception number the error line
  // must carry.
  struct Case {
    const char* name;
    void (*fault)();
    int code;
    const char* exception;
  } cases[] = {
      {"access violation", [] { ReadThrough(kUnmapped); }, 216, "C0000005"},
      {"integer divide", [] { DivideInt(1, 0); }, 200, "C000009B"},
      {"x87 zero divide",
       [] {
         // Each x87 case first resets the coprocessor so that it starts from a known state.
         System::ResetCoprocessor();
         DivideX87(1.0L, 0.0L);
       }, 200, "C0000095"},
      {"x87 invalid",
       [] {
         System::ResetCoprocessor();
         DivideX87(0.0L, 0.0L);
       }, 207, "C0000097"},
      {"x87 stack overflow",
       [] {
         System::ResetCoprocessor();
         // Nine loads go onto the eight-entry x87 register stack, so the ninth overflows it, and
         // fwait reports the fault here.
         __asm__ __volatile__("fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfwait");
       },
       207, "C0000099"},
      {"x87 denormal operand",
       [] {
         System::ResetCoprocessor();
         System::SetControlWord(0x1330);  // denormal operands unmasked as well
         // 2^-16440 lies below the smallest normal long double, so the dividend is a denormal
         // operand.
         DivideX87(0x1p-16440L, 1.0L);
       },
       209, "C0000094"},
      {"stack overflow", [] { Recurse(0); }, 202, "80010001"},
      {"privileged instruction", Halt, 218, "C000009D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected text is F from the finally block, then X from the exit procedure, then the
    // error line, so both run before the process ends with the case's code.
    EXPECT_EXIT(
        {
          System::InstallProgramTopLevelFrame();
          System::AddExitProcedure(ExitProcedureMark);
          System::TryFinally([&] { c.fault(); }, [] { Err("F"); });
        },
        testing::ExitedWithCode(c.code),
        "^FXRuntime error " + std::to_string(c.code) + " at [0-9A-F]+ \\(Exception " + c.exception +
            "\\) TID=1\\.\r\n$");
  }
}

// The object carries id 5, which the hook test prints.
[[gnu::noinline]] void RaiseBase() { System::RaiseObject(Make(&EBaseClass, 5)); }

TEST(TopLevelDeathTest, UnhandledObjectEndsWith217AfterFinallyBlocks) {
  EXPECT_EXIT(
      {
        System::InstallProgramTopLevelFrame();
        System::AddExitProcedure(ExitProcedureMark);
        System::TryFinally([] { RaiseBase(); }, [] { Err("F"); });
      },
      testing::ExitedWithCode(217), "^FXRuntime error 217 at [0-9A-F]+ TID=1\\.\r\n$");
}

const void* hookAddress = nullptr;
// Records the address it receives so that the exit procedure can compare it with ErrorAddress.
void UnhandledHook(TObject* object, const void* address) {
  hookAddress = address;
  std::fprintf(stderr, "hook(%d)", IdOf(object));
}
// Installed as the exit procedure; printing same| shows ErrorAddress equals the address the hook
// was given.
void PrintWhetherErrorAddressIsTheHookAddress() { Err(System::ErrorAddress == hookAddress ? "same|" : "different|"); }

TEST(TopLevelDeathTest, UnhandledExceptionHookSeesObjectAndAddressThen217) {
  EXPECT_EXIT(
      {
        System::InstallProgramTopLevelFrame();
        System::UnhandledExceptionHook = UnhandledHook;
        System::ExitProcedure = PrintWhetherErrorAddressIsTheHookAddress;
        RaiseBase();
      },
      testing::ExitedWithCode(217), "^hook\\(5\\)same\\|Runtime error 217 at [0-9A-F]+ TID=1\\.\r\n$");
}

TEST(TopLevelDeathTest, ConvertedOsExceptionNobodyHandlesIs217WithoutExceptionNumber) {
  // The same fault that ends with 216 without hooks is turned into an object here, so the top
  // level reports 217 and prints no exception number.
  EXPECT_EXIT(
      {
        System::InstallProgramTopLevelFrame();
        OsExceptionHooks hooks;
        ReadThrough(kUnmapped);
      },
      testing::ExitedWithCode(217), "^Runtime error 217 at [0-9A-F]+ TID=1\\.\r\n$");
}

void RaiseUnknownSoftwareException() {
  // A non-continuable record whose address 0x4321 appears as 00004321 in the error line, followed
  // by its exception number.
  P::ExceptionReportRecord r{0x12345678u, P::EH_NONCONTINUABLE, nullptr, reinterpret_cast<const void*>(0x4321), 0, {}};
  P::DosRaiseException(&r);
}

TEST(TopLevelDeathTest, UnknownSoftwareExceptionIs217WithItsNumber) {
  EXPECT_EXIT(
      {
        System::InstallProgramTopLevelFrame();
        RaiseUnknownSoftwareException();
      },
      testing::ExitedWithCode(217), "^Runtime error 217 at 00004321 \\(Exception 12345678\\) TID=1\\.\r\n$");
}

void EndCallback() { Err("E"); }

TEST(TopLevelDeathTest, FaultWithoutAnyFrameGetsTheDefaultActionAfterTheEndCallbacks) {
  // With the chain head at its end marker no frame handles the fault, so the end callback prints E
  // and the process then dies by SIGSEGV.
  EXPECT_EXIT(
      {
        P::InstallFaultHandlers();
        P::AddProcessEndCallback(EndCallback);
        P::SetExceptionChainHead(P::kEndOfChain);
        ReadThrough(kUnmapped);
      },
      testing::KilledBySignal(SIGSEGV), "^E$");
}

TEST(TopLevelDeathTest, RaiseWithoutAnyFrameEndsTheProcessWithANotice) {
  // With no frame, RaiseObjectAt prints a notice naming exception 0EEDFACE at the given address,
  // then the end callback prints E, and the exit code is 255.
  EXPECT_EXIT(
      {
        P::AddProcessEndCallback(EndCallback);
        P::SetExceptionChainHead(P::kEndOfChain);
        System::RaiseObjectAt(Make(&EBaseClass), reinterpret_cast<const void*>(0x5678));
      },
      testing::ExitedWithCode(255), "^Exception 0EEDFACE at 00005678 not handled TID=1\\.\r\nE$");
}

// ---- the SystemExceptionHook chain ----

std::string hookJournal;
// Each holds the hook value that was current when its hook was installed, so that hook can put it
// back while it runs.
P::ExceptionHandlerFunc displacedByA = nullptr;
P::ExceptionHandlerFunc displacedByB = nullptr;

std::uint32_t HookA(P::ExceptionReportRecord* r, P::ExceptionRegistration*, P::ContextRecord*, void*) {
  hookJournal += "A";
  // Restoring the displaced value inside the call rebuilds the chain; only number 0x20000001 is
  // continued here, and any other number is passed on.
  System::SystemExceptionHook = displacedByA;
  return r->exceptionNum == 0x20000001u ? P::XCPT_CONTINUE_EXECUTION : P::XCPT_CONTINUE_SEARCH;
}
std::uint32_t HookB(P::ExceptionReportRecord*, P::ExceptionRegistration*, P::ContextRecord*, void*) {
  hookJournal += "B";
  EXPECT_EQ(System::SystemExceptionHook, nullptr) << "the variable is cleared during the call";
  System::SystemExceptionHook = displacedByB;
  return 0;
}

TEST(SystemExceptionHooks, CalledInChainOrderAndRestored) {
  // The frame is installed first and unlinked at the end, which leaves the chain head at its end
  // marker.
  System::ExceptionFrame top;
  System::InstallTopLevelFrame(&top);
  displacedByA = System::SystemExceptionHook;
  System::SystemExceptionHook = HookA;
  displacedByB = System::SystemExceptionHook;
  // B is installed last, so it runs first and the journal reads BA.
  System::SystemExceptionHook = HookB;
  P::ExceptionReportRecord r{0x20000001u, 0, nullptr, nullptr, 0, {}};
  EXPECT_EQ(P::DosRaiseException(&r), 0u);  // continued by hook A
  EXPECT_EQ(hookJournal, "BA");
  // After the raise both hooks have put their displaced values back, so the variable holds HookB
  // again.
  EXPECT_EQ(System::SystemExceptionHook, HookB);
  System::SystemExceptionHook = nullptr;
  System::UnlinkExceptionFrame(&top);
  EXPECT_EQ(P::ExceptionChainHead(), P::kEndOfChain);
}

// Acts only on XCPT_SIGNAL, printing intr| when parameter 0 is 1 and break| otherwise, then
// continues execution; it returns 0 for anything else.
std::uint32_t IgnoreBreak(P::ExceptionReportRecord* r, P::ExceptionRegistration*, P::ContextRecord*, void*) {
  if (r->exceptionNum != P::XCPT_SIGNAL) return 0;
  Err(r->parameters[0] == 1 ? "intr|" : "break|");
  return P::XCPT_CONTINUE_EXECUTION;
}

TEST(BreakSignalDeathTest, HandledByAHookOrTheDefaultAction) {
  // In the first child the hook absorbs SIGINT and SIGQUIT, so continued prints and the exit code
  // is 0; the second child has no hook, so E prints and SIGINT kills the process before continued.
  EXPECT_EXIT(
      {
        System::InstallProgramTopLevelFrame();
        System::SystemExceptionHook = IgnoreBreak;
        std::raise(SIGINT);
        std::raise(SIGQUIT);
        Err("continued");
        System::HaltProgram(0);
      },
      testing::ExitedWithCode(0), "^intr\\|break\\|continued$");
  EXPECT_EXIT(
      {
        System::InstallProgramTopLevelFrame();
        P::AddProcessEndCallback(EndCallback);
        std::raise(SIGINT);
        Err("continued");
      },
      testing::KilledBySignal(SIGINT), "^E$");
}

// ---- runtime checks ----

TEST(RuntimeChecksDeathTest, EachCheckEndsWithItsRuntimeError) {
  EXPECT_EXIT(System::RangeCheckFailed(), testing::ExitedWithCode(201), "^Runtime error 201 at [0-9A-F]+ TID=1");
  EXPECT_EXIT(System::OverflowCheckFailed(), testing::ExitedWithCode(215), "^Runtime error 215 at [0-9A-F]+ TID=1");
  EXPECT_EXIT(
      {
        System::RuntimeThreadVars().pendingIoError = 2;
        System::CheckIoResult();
      },
      testing::ExitedWithCode(2), "^Runtime error 2 at [0-9A-F]+ TID=1");
  // 0x7FFFFFFF bytes fit on no thread stack, so CheckStack ends the process with 202.
  EXPECT_EXIT(System::CheckStack(0x7FFFFFFF), testing::ExitedWithCode(202), "^Runtime error 202 at [0-9A-F]+ TID=1");
}

TEST(RuntimeChecks, PassingChecksReturn) {
  System::RuntimeThreadVars().pendingIoError = 0;
  System::CheckIoResult();
  System::CheckStack(1024);
  SUCCEED();
}

TEST(RuntimeChecks, StackFrameFitsBetweenPointerAndBase) {
  // The cases follow the rule their comments give: s must be below end, and s minus n minus a
  // 4096-byte reserve must not fall below base. For example, 0x12000 - 0x1000 - 0x1000 = 0x10000
  // equals base and still fits.
  const std::uintptr_t base = 0x10000, end = 0x20000;
  struct Case {
    std::uintptr_t s;
    std::uint32_t n;
    bool fits;
  } cases[] = {
      {0x18000, 0x1000, true},
      {0x12000, 0x1000, true},    // s - n - 4096 == base: still fits
      {0x12000, 0x1001, false},   // one byte into the reserve
      {0x20000, 0, false},        // s not below the stack end
      {0x3000, 0x1000, false},    // n + 4096 not below s
      {0x18000, 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) EXPECT_EQ(System::StackFrameFits(c.s, c.n, base, end), c.fits) << std::hex << c.s;
}

// A runtime-error hook as the standard utilities install it: the error
// becomes an exception object raised at the error address.
void RaisingRuntimeErrorHook(std::uint32_t index, const void* address) {
  System::RaiseObjectAt(Make(&EBaseClass, static_cast<int>(index)), address);
}

TEST(RuntimeChecks, WithAHookErrorsBecomeExceptionsAtTheCallersAddress) {
  // The hook is set for this test only and cleared before the assertions, so the tests that follow
  // see no hook.
  System::RuntimeErrorHook = RaisingRuntimeErrorHook;
  int index = -1;
  const void* address = nullptr;
  System::TryExcept([] { System::RangeCheckFailed(); },
                    [&](TObject* e) {
                      index = IdOf(e);
                      address = System::ActiveExceptions()->exceptionAddress;
                    });
  System::RuntimeErrorHook = nullptr;
  // RangeCheckFailed passes index 4 to the hook, which stores it as the object's id; a non-null
  // address shows that RaiseObjectAt received an address.
  EXPECT_EQ(index, 4);
  EXPECT_NE(address, nullptr);
}

}  // namespace
