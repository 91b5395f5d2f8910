/*
 * Turns exceptions that reach the outermost frame into runtime errors. TopLevelHandler first
 * offers each exception to the chain of system hooks, then lets unwinds, termination exceptions
 * and debugger notifications pass on, maps platform exception numbers to error codes, unwinds the
 * frames inside its own and ends the program through TerminateProgram. InstallTopLevelFrame links
 * such a frame at the head of the calling thread's exception chain. InstallProgramTopLevelFrame
 * also sets the break-signal filter and the fault handlers, and links its static frame only once.
 */
#include "runtime/exception_frames.h"
#include "runtime/exception_hooks.h"
#include "runtime/exception_internal.h"
#include "runtime/exports.h"
#include "runtime/fpu_control.h"
#include "runtime/platform/fault_signals.h"
#include "runtime/termination.h"

namespace System {

using Platform::ContextRecord;
using Platform::ExceptionRegistration;
using Platform::ExceptionReportRecord;
using Platform::XCPT_CONTINUE_SEARCH;

// Each listed platform number maps to a runtime error; the signal exception maps to 0, which
// TopLevelHandler passes on, and any number not listed gives 217.
std::int32_t RuntimeErrorOfOsException(std::uint32_t n) {
  switch (n) {
    case Platform::XCPT_ARRAY_BOUNDS_EXCEEDED: return 201;
    case Platform::XCPT_FLOAT_DENORMAL_OPERAND: return 209;
    case Platform::XCPT_FLOAT_DIVIDE_BY_ZERO: return 200;
    case Platform::XCPT_FLOAT_INEXACT_RESULT: return 208;
    case Platform::XCPT_FLOAT_INVALID_OPERATION: return 207;
    case Platform::XCPT_FLOAT_OVERFLOW: return 205;
    case Platform::XCPT_FLOAT_STACK_CHECK: return 207;
    case Platform::XCPT_FLOAT_UNDERFLOW: return 206;
    case Platform::XCPT_INTEGER_DIVIDE_BY_ZERO: return 200;
    case Platform::XCPT_INTEGER_OVERFLOW: return 215;
    case Platform::XCPT_PRIVILEGED_INSTRUCTION: return 218;
    case Platform::XCPT_ACCESS_VIOLATION: return 216;
    case Platform::XCPT_UNABLE_TO_GROW_STACK: return 202;
    case Platform::XCPT_SIGNAL: return 0;
    default: return 217;
  }
}

std::uint32_t OfferToSystemExceptionHooks(ExceptionReportRecord* report, ExceptionRegistration* frame,
                                          ContextRecord* context, void* dispatcherContext) {
  // Each hook is cleared before it is called, so one that does not put a predecessor back ends the
  // walk. The head is then restored either way, so the next exception meets the same chain.
  Platform::ExceptionHandlerFunc saved = SystemExceptionHook;
  for (;;) {
    Platform::ExceptionHandlerFunc hook = SystemExceptionHook;
    if (!hook) break;
    // A hook that passes stores the hook it displaced back before it
    // answers 0; that one is called next.
    SystemExceptionHook = nullptr;
    std::uint32_t answer = hook(report, frame, context, dispatcherContext);
    if (answer != 0) {
      SystemExceptionHook = saved;
      return answer;
    }
  }
  SystemExceptionHook = saved;
  return 0;
}

std::uint32_t TopLevelHandler(ExceptionReportRecord* report, ExceptionRegistration* registration,
                              ContextRecord* context, void* dispatcherContext) {
  // A nonzero answer from any hook is returned unchanged, and nothing below runs.
  if (std::uint32_t answer = OfferToSystemExceptionHooks(report, registration, context, dispatcherContext)) {
    return answer;
  }
  // Unwind passes, termination exceptions and debugger notifications are left to frames further
  // along the chain.
  if (IsUnwinding(report) || IsTerminationException(report->exceptionNum) ||
      IsDebuggerNotification(report->exceptionNum)) {
    return XCPT_CONTINUE_SEARCH;
  }
  const std::int32_t error = RuntimeErrorOfOsException(report->exceptionNum);
  const bool language = report->exceptionNum == kLanguageException;
  // The break signal is not the runtime's: the search goes on, and nothing
  // is unwound for it.
  if (!language && error == 0) return XCPT_CONTINUE_SEARCH;
  ResetCoprocessor();
  // The unwind flag is set on the report only while the frames nested inside this one are unwound
  // to it, then cleared.
  report->flags |= Platform::EH_UNWINDING;
  Platform::DosUnwindException(registration, report);
  report->flags &= ~Platform::EH_UNWINDING;
  TObject* object = nullptr;
  const void* address = report->exceptionAddress;
  // A language exception carries its raise address in parameters[0] and its object in
  // parameters[1]; a platform exception yields an object only when OsExceptionObjectHook returns
  // one.
  if (language) {
    object = reinterpret_cast<TObject*>(report->parameters[1]);
    address = reinterpret_cast<const void*>(report->parameters[0]);
  } else if (OsExceptionObjectFunc hook = OsExceptionObjectHook) {
    object = hook(report);
  }
  // With an object, the debugger is told and the unhandled-exception hook runs; the program then
  // ends with 217 whatever code the number mapped to.
  if (language || object) {
    SendDebuggerNotification(kNotifyUnhandled, 2, reinterpret_cast<std::uintptr_t>(object),
                             reinterpret_cast<std::uintptr_t>(address));
    if (UnhandledExceptionFunc hook = UnhandledExceptionHook) hook(object, address);
    TerminateProgram(217, address);
  }
  // Without an object, ExceptionCode keeps the platform number and the mapped code ends the
  // program, e.g. an access violation ends it with 216.
  ExceptionCode = report->exceptionNum;
  TerminateProgram(error, address);
}

void InstallTopLevelFrame(ExceptionFrame* space) {
  // The caller's space must stay valid while it is linked, as ThreadEntry's local frame does until
  // it unlinks it.
  space->registration.previous = Platform::ExceptionChainHead();
  space->registration.handler = TopLevelHandler;
  space->frameBase = __builtin_frame_address(0);
  Platform::SetExceptionChainHead(&space->registration);
}

namespace {

ExceptionFrame programTopLevelFrame;

std::uint32_t BreakSignalFilter(ExceptionReportRecord* report, ContextRecord* context) {
  // The break signal reaches the hooks only; no dispatcher context is passed, and nothing is
  // unwound.
  return OfferToSystemExceptionHooks(report, &programTopLevelFrame.registration, context, nullptr);
}

}  // namespace

void InstallProgramTopLevelFrame() {
  Platform::SetBreakSignalFilter(BreakSignalFilter);
  Platform::InstallFaultHandlers();
  // The link check makes a second call harmless; linking the same registration twice would make
  // the chain refer to itself.
  if (!Platform::IsRegistrationLinked(&programTopLevelFrame.registration)) InstallTopLevelFrame(&programTopLevelFrame);
}

}  // namespace System
