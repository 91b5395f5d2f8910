// Runtime errors and OS exceptions turned into exception objects by the
// hooks the standard utilities install.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "exception_test_support.h"
#include "heap_balance.h"
#include "runtime/exception_hooks.h"
#include "runtime/fpu_control.h"
#include "runtime/io_errors.h"
#include "runtime/platform/fault_signals.h"
#include "runtime/runtime_checks.h"
#include "runtime/runtime_errors.h"
#include "sysutils/exception_routines.h"
#include "sysutils/format.h"
#include "sysutils/os_exception_mapping.h"
#include "sysutils/runtime_error_conversion.h"
#include "support/processor_faults.h"

namespace {

using namespace SysUtils;
using SysUtilsTest::CatchAny;
using SysUtilsTest::HeapBytesInUse;
namespace P = System::Platform;

// Fixed address passed as the raise address in every table test; it is only compared or formatted,
// never dereferenced, and formats as 0001A2B4 in the access-violation messages below.
const void* const kAt = reinterpret_cast<const void*>(0x0001A2B4);

// Formats a pointer with the same %p conversion the exception messages use (zero-padded upper-case
// hex, as in 0001A2B4), so an expected message can be completed with an address only known at run
// time.
std::string PointerText(const void* p) { return std::string(Format("%p", {PointerArgument(p)}).View()); }

// Each index from 2 to 15 must raise an object of the listed class with the listed text, and the
// raise address must be kAt. Index 1 is checked apart from the rest: it must raise the shared
// OutOfMemoryInstance, compared by pointer, so a freshly built object would fail.
TEST(RuntimeErrorConversion, EveryIndexGivesItsClassAndMessageAtTheErrorAddress) {
  struct Row {
    std::uint32_t index;
    const char* className;
    const char* message;
  };
  const Row rows[] = {
      {2, "EInvalidPointer", "Invalid pointer operation"},
      {3, "EDivByZero", "Division by zero"},
      {4, "ERangeError", "Range check error"},
      {5, "EIntOverflow", "Integer overflow"},
      {6, "EInvalidOp", "Invalid floating point operation"},
      {7, "EZeroDivide", "Floating point division by zero"},
      {8, "EOverflow", "Floating point overflow"},
      {9, "EUnderflow", "Floating point underflow"},
      {10, "EInvalidCast", "Invalid class typecast"},
      // Loaded unchanged: a client reporting these indices gets the bare format.
      {11, "EAccessViolation", "Access violation at address %p. %s of address %p"},
      {12, "EPrivilege", "Privileged instruction"},
      {13, "EControlC", "Control-C hit"},
      {14, "EStackOverflow", "Stack overflow"},
      {15, "EExternalException", "External exception %x"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.index);
    // CatchAny's result gives the class name, message and address of whatever the call raised;
    // each row is checked on all three.
    const auto caught = CatchAny([&] { System::ReportErrorIndex(r.index, kAt); });
    EXPECT_EQ(caught.className, r.className);
    EXPECT_EQ(caught.message, r.message);
    EXPECT_EQ(caught.address, kAt);
  }
  const auto oom = CatchAny([] { System::ReportErrorIndex(1, kAt); });
  EXPECT_EQ(oom.object, OutOfMemoryInstance);
  EXPECT_EQ(oom.address, kAt);
}

// SetIoError leaves a pending code and CheckIoResult raises EInOutError carrying it. Known codes
// get fixed texts, while codes without one (999, 103, -112) fall back to "I/O error" followed by
// the number, sign included.
TEST(RuntimeErrorConversion, IoErrorsUseTheIoTableAndClearThePendingError) {
  struct Row {
    std::int32_t code;
    const char* message;
  };
  const Row rows[] = {{2, "File not found"},          {3, "Invalid filename"}, {4, "Too many open files"},
                      {5, "File access denied"},      {100, "Read beyond end of file"},
                      {101, "Disk full"},             {106, "Invalid numeric input"},
                      {999, "I/O error 999"},         {103, "I/O error 103"},
                      {-112, "I/O error -112"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    System::SetIoError(r.code);
    std::int32_t ioCode = 0;
    // Starts at -1 so that a handler which never runs fails the check for 0 below.
    std::int32_t pendingInHandler = -1;
    System::TryOn([] { System::CheckIoResult(); },
                  System::On(&EInOutError::ClassRecord, [&](System::TObject* e) {
                    ioCode = static_cast<EInOutError*>(e)->IoErrorCode;
                    EXPECT_EQ(static_cast<EInOutError*>(e)->ReadMessage().View(), r.message);
                    // TakeIoError returns the pending code; reading 0 inside the handler shows the
                    // code was already cleared before the exception reached it.
                    pendingInHandler = System::TakeIoError();
                  }));
    EXPECT_EQ(ioCode, r.code);
    EXPECT_EQ(pendingInHandler, 0);
  }
  // Indices above 15 are I/O errors too.
  System::SetIoError(4);
  // The class and text here come from the pending code 4 set above, not from 77, as the expected
  // "Too many open files" shows.
  const auto high = CatchAny([] { System::ReportErrorIndex(77, kAt); });
  EXPECT_EQ(high.className, "EInOutError");
  EXPECT_EQ(high.message, "Too many open files");
}

// Builds a noncontinuable OS report raised at kAt with info0 and info1 in its first two parameter
// slots. The access-violation mapping reads these as the access kind and the accessed address.
P::ExceptionReportRecord Report(std::uint32_t number, std::uintptr_t info0 = 0, std::uintptr_t info1 = 0) {
  return P::ExceptionReportRecord{number, P::EH_NONCONTINUABLE, nullptr, kAt, 2, {info0, info1, 0, 0}};
}

// Checks both the index each OS number maps to and the object built from a report. Several float
// numbers share an index (inexact, invalid and stack check give 6; underflow and denormal give 9),
// and any unlisted number gives 15, whose text carries the number in hex. Naming the class must
// not allocate, and freeing the object must return the heap to its earlier size.
TEST(OsExceptionMapping, NumbersGiveClassesAndMessages) {
  struct Row {
    std::uint32_t number;
    std::uint32_t index;
    const char* className;
    const char* message;
  };
  const Row rows[] = {
      {P::XCPT_INTEGER_DIVIDE_BY_ZERO, 3, "EDivByZero", "Division by zero"},
      {P::XCPT_ARRAY_BOUNDS_EXCEEDED, 4, "ERangeError", "Range check error"},
      {P::XCPT_INTEGER_OVERFLOW, 5, "EIntOverflow", "Integer overflow"},
      {P::XCPT_FLOAT_INEXACT_RESULT, 6, "EInvalidOp", "Invalid floating point operation"},
      {P::XCPT_FLOAT_INVALID_OPERATION, 6, "EInvalidOp", "Invalid floating point operation"},
      {P::XCPT_FLOAT_STACK_CHECK, 6, "EInvalidOp", "Invalid floating point operation"},
      {P::XCPT_FLOAT_DIVIDE_BY_ZERO, 7, "EZeroDivide", "Floating point division by zero"},
      {P::XCPT_FLOAT_OVERFLOW, 8, "EOverflow", "Floating point overflow"},
      {P::XCPT_FLOAT_UNDERFLOW, 9, "EUnderflow", "Floating point underflow"},
      {P::XCPT_FLOAT_DENORMAL_OPERAND, 9, "EUnderflow", "Floating point underflow"},
      {P::XCPT_PRIVILEGED_INSTRUCTION, 12, "EPrivilege", "Privileged instruction"},
      {P::XCPT_SIGNAL, 13, "EControlC", "Control-C hit"},
      {P::XCPT_UNABLE_TO_GROW_STACK, 14, "EStackOverflow", "Stack overflow"},
      {P::XCPT_ILLEGAL_INSTRUCTION, 15, "EExternalException", "External exception C000001C"},
      {0x12345678u, 15, "EExternalException", "External exception 12345678"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.className);
    EXPECT_EQ(MapOsException(r.number), r.index);
    P::ExceptionReportRecord report = Report(r.number);
    // Heap usage is sampled before the class lookup so that both that lookup and the later Free
    // can be checked against the same figure.
    const std::int64_t before = HeapBytesInUse();
    System::TClass cls = OsExceptionToClass(&report);
    EXPECT_EQ(HeapBytesInUse(), before) << "naming the class makes nothing";
    System::TObject* object = OsExceptionToObject(&report);
    EXPECT_EQ(object->GetClass(), cls);
    EXPECT_EQ(object->GetClassName().View(), r.className);
    EXPECT_EQ(static_cast<Exception*>(object)->ReadMessage().View(), r.message);
    // For index 15 the object owns its own copy of the report, a different pointer from the stack
    // record, holding the number and address. The heap check after Free shows that this copy is
    // released with the object.
    if (r.index == 15) {
      auto* external = static_cast<EExternalException*>(object);
      ASSERT_NE(external->ExceptionReport, nullptr);
      EXPECT_NE(external->ExceptionReport, &report);
      EXPECT_EQ(external->ExceptionReport->exceptionNum, r.number);
      EXPECT_EQ(external->ExceptionReport->exceptionAddress, kAt);
    }
    object->Free();
    EXPECT_EQ(HeapBytesInUse(), before);
  }
}

// info0 is the access kind and info1 the accessed address: kind 1 gives "Read", and every other
// kind in the table (0, 2, 8) gives "Write". Addresses print at least 8 hex digits and widen to 16
// for a value such as 0x123456789AB.
TEST(OsExceptionMapping, AccessViolationNamesTheAccessAndBothAddresses) {
  struct Row {
    std::uintptr_t kind;
    std::uintptr_t accessed;
    const char* message;
  };
  const Row rows[] = {
      {2, 0, "Access violation at address 0001A2B4. Write of address 00000000"},
      {1, 0xDEADBEEF, "Access violation at address 0001A2B4. Read of address DEADBEEF"},
      {8, 0x10, "Access violation at address 0001A2B4. Write of address 00000010"},  // execute: not a read
      {0, 0x123456789AB, "Access violation at address 0001A2B4. Write of address 00000123456789AB"},
  };
  for (const Row& r : rows) {
    P::ExceptionReportRecord report = Report(P::XCPT_ACCESS_VIOLATION, r.kind, r.accessed);
    System::TObject* object = OsExceptionToObject(&report);
    EXPECT_EQ(object->GetClass(), &EAccessViolation::ClassRecord);
    EXPECT_EQ(static_cast<Exception*>(object)->ReadMessage().View(), r.message);
    object->Free();
  }
}

TEST(ExceptionRoutines, AbortRaisesEAbortAtItsCaller) {
  const auto caught = CatchAny([] { Abort(); });
  EXPECT_EQ(caught.className, "EAbort");
  EXPECT_EQ(caught.message, "Operation aborted");
  // The address is where the call to Abort returns to: inside the block
  // that called it, not inside Abort.
  const auto* abortCode = reinterpret_cast<const char*>(&Abort);
  const auto* at = static_cast<const char*>(caught.address);
  // The raise address must lie outside the first 64 bytes from Abort's entry point, which this
  // check takes as covering Abort's own code.
  EXPECT_TRUE(at < abortCode || at > abortCode + 64);
}

// CurrentExceptionObject and CurrentExceptionAddress report the exception whose handler is
// running. A nested handler replaces them while it runs, the outer pair is restored when it
// returns, and both are null once no handler is active.
TEST(ExceptionRoutines, CurrentExceptionIsTheInnermostBeingHandled) {
  EXPECT_EQ(CurrentExceptionObject(), nullptr);
  EXPECT_EQ(CurrentExceptionAddress(), nullptr);
  System::TObject* outer = NewException(&EAbort::ClassRecord, "outer");
  System::TObject* inner = NewException(&EAbort::ClassRecord, "inner");
  System::TObject* seenOuter = nullptr;
  System::TObject* seenInner = nullptr;
  System::TObject* seenAfterInner = nullptr;
  const void* innerAddress = nullptr;
  System::TryExcept([&] { System::RaiseObjectAt(outer, kAt); },
                    [&](System::TObject*) {
                      seenOuter = CurrentExceptionObject();
                      System::TryExcept([&] { System::RaiseObjectAt(inner, reinterpret_cast<const void*>(0x99)); },
                                        [&](System::TObject*) {
                                          seenInner = CurrentExceptionObject();
                                          innerAddress = CurrentExceptionAddress();
                                        });
                      seenAfterInner = CurrentExceptionObject();
                      // After the inner handler returns, the address is back to the outer raise
                      // address as well as the object.
                      EXPECT_EQ(CurrentExceptionAddress(), kAt);
                    });
  EXPECT_EQ(seenOuter, outer);
  EXPECT_EQ(seenInner, inner);
  EXPECT_EQ(innerAddress, reinterpret_cast<const void*>(0x99));
  EXPECT_EQ(seenAfterInner, outer);
  EXPECT_EQ(CurrentExceptionObject(), nullptr);
}

// ---- processor faults and runtime checks, each in a child process

using TestSupport::kUnmapped;
using TestSupport::ReadThrough;
using TestSupport::WriteThrough;
using TestSupport::DivideInt;

// The volatile operands keep the product from being computed at compile time, so the
// multiplication runs on the x87 unit. FpWait makes any pending x87 exception surface inside this
// function.
[[gnu::noinline]] void MultiplyX87(long double a, long double b) {
  volatile long double x = a, y = b;
  volatile long double r = x * y;
  (void)r;
  System::FpWait();
}
// Same pattern as MultiplyX87 for division; the operands chosen by the caller decide which x87
// exception is raised.
[[gnu::noinline]] void DivideX87(long double a, long double b) {
  volatile long double x = a, y = b;
  volatile long double r = x / y;
  (void)r;
  System::FpWait();
}
// In user mode hlt is a privileged instruction, so executing it gives the privileged-instruction
// fault.
[[gnu::noinline]] void Halt() { __asm__ __volatile__("hlt"); }

// A TObject subclass that does not derive from Exception, so a checked cast of it to Exception
// must fail.
class Plain : public System::TObject {
  TAVRIL_CLASS(Plain, System::TObject)
};

// Writes to standard error, the stream EXPECT_EXIT matches against.
void Say(const std::string& s) { std::fputs(s.c_str(), stderr); }

// Each case runs in a child process that triggers a fault or failed check under a handler
// selecting on handlerClass. Several handler classes are bases of the expected class (Exception,
// EIntError, EMathError), so a match also shows the raised class derives from them. The child
// prints "class|message ok|" and exits 0; a wrong class, wrong text or an unhandled exception
// changes the output or the exit code.
TEST(FaultConversionDeathTest, FaultsAndChecksArriveAsExceptionObjects) {
  struct Case {
    const char* name;
    void (*fault)();
    System::TClass handlerClass;  // what the except block selects on
    const char* className;
    const char* message;  // "@" stands for the exception address
  };
  const Case cases[] = {
      {"read access violation", [] { ReadThrough(kUnmapped); }, &EAccessViolation::ClassRecord, "EAccessViolation",
       "Access violation at address @. Read of address 00000008"},
      {"write access violation", [] { WriteThrough(kUnmapped); }, &Exception::ClassRecord, "EAccessViolation",
       "Access violation at address @. Write of address 00000008"},
      {"integer division by zero", [] { DivideInt(1, 0); }, &EIntError::ClassRecord, "EDivByZero", "Division by zero"},
      {"x87 overflow",
       [] {
         System::ResetCoprocessor();
         // 2^16000 squared is 2^32000, past the largest x87 extended exponent (about 2^16383), so
         // the product overflows.
         MultiplyX87(0x1p16000L, 0x1p16000L);
       },
       &EOverflow::ClassRecord, "EOverflow", "Floating point overflow"},
      {"x87 division by zero",
       [] {
         System::ResetCoprocessor();
         // A nonzero value divided by zero gives the division-by-zero exception.
         DivideX87(1.0L, 0.0L);
       },
       &EMathError::ClassRecord, "EZeroDivide", "Floating point division by zero"},
      {"x87 invalid operation",
       [] {
         System::ResetCoprocessor();
         // 0/0 gives the invalid-operation exception rather than division by zero.
         DivideX87(0.0L, 0.0L);
       },
       &EInvalidOp::ClassRecord, "EInvalidOp", "Invalid floating point operation"},
      {"privileged instruction", Halt, &EPrivilege::ClassRecord, "EPrivilege", "Privileged instruction"},
      {"range check", [] { System::RangeCheckFailed(); }, &ERangeError::ClassRecord, "ERangeError",
       "Range check error"},
      {"overflow check", [] { System::OverflowCheckFailed(); }, &EIntOverflow::ClassRecord, "EIntOverflow",
       "Integer overflow"},
      {"failed checked cast",
       [] {
         System::TObject* plain = System::Create<Plain>();
         System::CheckedCast(&Exception::ClassRecord, plain);
       },
       &EInvalidCast::ClassRecord, "EInvalidCast", "Invalid class typecast"},
      {"failed I/O check",
       [] {
         // Code 2 gives "File not found", the same text as in the I/O table test.
         System::SetIoError(2);
         System::CheckIoResult();
       },
       &EInOutError::ClassRecord, "EInOutError", "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected = c.message;
    EXPECT_EXIT(
        {
          System::InstallProgramTopLevelFrame();
          System::TryOn([&] { c.fault(); },
                        System::On(c.handlerClass, [&](System::TObject* e) {
                          std::string message(static_cast<Exception*>(e)->ReadMessage().View());
                          // The address of a hardware fault is not known in advance, so '@' is
                          // replaced with the current exception address before the comparison.
                          const std::size_t at = expected.find('@');
                          if (at != std::string::npos) {
                            expected.replace(at, 1, PointerText(CurrentExceptionAddress()));
                          }
                          // The printed line must match the anchored pattern exactly, for example
                          // "EDivByZero|message ok|"; a mismatched message is printed in full
                          // instead, which makes the pattern fail.
                          Say(std::string(e->GetClassName().View()) + "|" +
                              (message == expected ? "message ok" : "message " + message) + "|");
                        }));
          std::_Exit(0);
        },
        testing::ExitedWithCode(0), std::string("^") + c.className + "\\|message ok\\|$");
  }
}

}  // namespace

TAVRIL_DESCRIBE_CLASS(Plain, "SysUtilsTest");
