/*
 * Calls a routine with 32-bit arguments under a private exception frame, then signals a debugger
 * breakpoint with either the routine's result or the address of an exception that escaped it.
 * DebuggerCall links the frame with DebuggerCallHandler before the call. If an exception escapes,
 * the handler unwinds the registrations above the frame, stores the report in it and transfers
 * control back; that arrives in DebuggerCall as a FrameTransfer. Both paths unlink the frame
 * before DebugBreak, and FrameGuard's destructor runs on every exit, including a rethrown transfer
 * meant for another frame.
 */
#include "runtime/exception_frames.h"
#include "runtime/exception_internal.h"
#include "runtime/exports.h"

namespace System {

using Platform::ContextRecord;
using Platform::ExceptionRegistration;
using Platform::ExceptionReportRecord;

namespace {

// The private frame's handler: any exception that escapes the routine ends
// the call; the frame remembers the report for the breakpoint.
std::uint32_t DebuggerCallHandler(ExceptionReportRecord* report, ExceptionRegistration* registration,
                                  ContextRecord*, void*) {
  // Unwinding passes, termination and debugger notifications are left to outer handlers.
  if (IsUnwinding(report) || IsTerminationException(report->exceptionNum) ||
      IsDebuggerNotification(report->exceptionNum)) {
    return Platform::XCPT_CONTINUE_SEARCH;
  }
  ExceptionFrame* frame = FrameOf(registration);
  // Marked as unwinding before the registrations above this frame are unwound.
  report->flags |= Platform::EH_UNWINDING;
  Platform::DosUnwindException(registration, report);
  // The report is copied into the frame so DebuggerCall can read it after the transfer.
  frame->report = *report;
  // From here on the frame only passes exceptions on while control is transferred.
  frame->registration.handler = ContinueSearchStub;
  TransferToFrame(frame);
}

using U = std::uint32_t;
using R = std::uintptr_t;

template <class F>
F As(const void* code) {
  return reinterpret_cast<F>(const_cast<void*>(code));
}

R CallWithArguments(const void* routine, std::uint32_t count, const U* a) {
  auto p = [&](std::uint32_t i) { return i < count ? a[i] : 0u; };
  switch (count) {
    case 0: return As<R (*)()>(routine)();
    case 1: return As<R (*)(U)>(routine)(p(0));
    case 2: return As<R (*)(U, U)>(routine)(p(0), p(1));
    case 3: return As<R (*)(U, U, U)>(routine)(p(0), p(1), p(2));
    case 4: return As<R (*)(U, U, U, U)>(routine)(p(0), p(1), p(2), p(3));
    case 5: return As<R (*)(U, U, U, U, U)>(routine)(p(0), p(1), p(2), p(3), p(4));
    case 6: return As<R (*)(U, U, U, U, U, U)>(routine)(p(0), p(1), p(2), p(3), p(4), p(5));
    case 7:
      return As<R (*)(U, U, U, U, U, U, U)>(routine)(p(0), p(1), p(2), p(3), p(4), p(5), p(6));
    // Counts above 8 pass only the first eight arguments.
    default:
      return As<R (*)(U, U, U, U, U, U, U, U)>(routine)(p(0), p(1), p(2), p(3), p(4), p(5), p(6),
                                                                        p(7));
  }
}

struct FrameGuard {
  ExceptionFrame* frame;
  ~FrameGuard() { UnlinkExceptionFrame(frame); }
};

}  // namespace

std::uintptr_t DebuggerCall(const void* routine, std::uint32_t count, const std::uint32_t* arguments) {
  ExceptionFrame frame;
  LinkExceptionFrame(&frame, DebuggerCallHandler);
  FrameGuard guard{&frame};
  std::uintptr_t result;
  try {
    result = CallWithArguments(routine, count, arguments);
  } catch (FrameTransfer& t) {
    // A transfer aimed at another frame keeps propagating.
    if (t.Target() != &frame) throw;
    UnlinkExceptionFrame(&frame);
    const ExceptionReportRecord& r = frame.report;
    // A language exception carries its address in parameters[0]; any other exception uses the
    // address where it was raised.
    std::uintptr_t address = r.exceptionNum == kLanguageException
                                 ? r.parameters[0]
                                 : reinterpret_cast<std::uintptr_t>(r.exceptionAddress);
    Platform::DebugBreak(address, r.exceptionNum, r.parameters[1]);
    return address;
  }
  UnlinkExceptionFrame(&frame);
  // On a normal return the breakpoint gets the result with exception number and parameter both 0.
  Platform::DebugBreak(result, 0, 0);
  return result;
}

TAVRIL_EXPORT(2153, "DebuggerCall", Routine, &DebuggerCall);

}  // namespace System
