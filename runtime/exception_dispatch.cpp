#include <cstddef>
#include <type_traits>

#include "runtime/exception_frames.h"
#include "runtime/exception_hooks.h"
#include "runtime/exception_internal.h"
#include "runtime/exports.h"
#include "runtime/fpu_control.h"
#include "runtime/program.h"
#include "runtime/runtime_thread_variables.h"
#include "runtime/termination.h"

namespace System {

using Platform::ContextRecord;
using Platform::ExceptionRegistration;
using Platform::ExceptionReportRecord;
using Platform::XCPT_CONTINUE_SEARCH;

static_assert(std::is_standard_layout_v<ExceptionFrame>, "frames are found from their registration and entry");
static_assert(offsetof(ExceptionFrame, registration) == 0);

struct FrameTransferAccess {
  static FrameTransfer Make(ExceptionFrame* frame) { return FrameTransfer(frame); }
};

void TransferToFrame(ExceptionFrame* frame) { throw FrameTransferAccess::Make(frame); }

std::uint32_t ContinueSearchStub(ExceptionReportRecord*, ExceptionRegistration*, ContextRecord*, void*) {
  return XCPT_CONTINUE_SEARCH;
}

bool IsTerminationException(std::uint32_t n) {
  return n == Platform::XCPT_GUARD_PAGE_VIOLATION || n == Platform::XCPT_PROCESS_TERMINATE ||
         n == Platform::XCPT_ASYNC_PROCESS_TERMINATE || n == Platform::XCPT_UNWIND;
}

bool IsDebuggerNotification(std::uint32_t n) { return n >= kNotifyReraiseOsException && n <= kNotifyConverted; }

void SendDebuggerNotification(std::uint32_t number, std::uint32_t count, std::uintptr_t p0, std::uintptr_t p1) {
  if (DebuggerNotifications != 1) return;
  ExceptionReportRecord report{number, 0, nullptr, nullptr, count, {p0, p1, 0, 0}};
  Platform::DosRaiseException(&report);
}

// ---- the frame chain and the active-exception list ----

void LinkExceptionFrame(ExceptionFrame* frame, Platform::ExceptionHandlerFunc handler) {
  frame->registration.handler = handler;
  frame->frameBase = __builtin_frame_address(0);
  Platform::LinkRegistration(&frame->registration);
}

void UnlinkExceptionFrame(ExceptionFrame* frame) { Platform::UnlinkRegistration(&frame->registration); }

ActiveExceptionEntry* ActiveExceptions() { return RuntimeThreadVars().activeExceptionList; }

ExceptionFrame* FrameOfActiveEntry(ActiveExceptionEntry* entry) {
  return reinterpret_cast<ExceptionFrame*>(reinterpret_cast<char*>(entry) - offsetof(ExceptionFrame, active));
}

bool RemoveActiveException(ActiveExceptionEntry* entry) {
  ActiveExceptionEntry** link = &RuntimeThreadVars().activeExceptionList;
  for (; *link; link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      entry->next = nullptr;
      return true;
    }
  }
  return false;
}

// ---- raising ----

[[noreturn]] void RaiseObjectAt(TObject* object, const void* address) {
  ExceptionReportRecord report{kLanguageException,
                               Platform::EH_NONCONTINUABLE,
                               nullptr,
                               address,
                               2,
                               {reinterpret_cast<std::uintptr_t>(address), reinterpret_cast<std::uintptr_t>(object)}};
  Platform::DosRaiseException(&report);
  // A non-continuable report does not come back.
  Platform::EndProcessForUnhandledException(&report);
}

__attribute__((noinline)) void RaiseObject(TObject* object) { RaiseObjectAt(object, __builtin_return_address(0)); }

namespace {

// The disposing stub: a frame whose except block is running answers an
// unwind (an exception left the block, or went on past it) by releasing
// the exception it was handling.
std::uint32_t DisposeHandledException(ExceptionReportRecord* report, ExceptionRegistration* registration,
                                      ContextRecord*, void*) {
  if (!IsUnwinding(report) || IsTerminationException(report->exceptionNum)) return XCPT_CONTINUE_SEARCH;
  ExceptionFrame* frame = FrameOf(registration);
  frame->registration.handler = ContinueSearchStub;
  SendDebuggerNotification(kNotifyFinally, 2, reinterpret_cast<std::uintptr_t>(&DisposeHandledException),
                           reinterpret_cast<std::uintptr_t>(report));
  if (RemoveActiveException(&frame->active)) FreeObject(frame->active.object);
  return XCPT_CONTINUE_SEARCH;
}

const void* BlockAddress(const ExceptionFrame* frame) {
  return frame->selected ? frame->selected->code : frame->blockContext;
}

// Common end of HandleAnyException and HandleOnException once the frame
// takes the exception: unwind the frames inside, record the exception,
// arm the disposing stub and carry control to the frame's block.
[[noreturn]] void EnterHandler(ExceptionFrame* frame, ExceptionReportRecord* report, TObject* object,
                               const void* address) {
  ExceptionRegistration* chainAtHandler = Platform::ExceptionChainHead();
  report->flags |= Platform::EH_UNWINDING;
  try {
    Platform::DosUnwindException(&frame->registration, report);
  } catch (...) {
    // A finally block raised an exception that went past this frame's
    // block, or the thread ended: this exception is dropped, and nobody
    // else would release its object.
    FreeObject(object);
    throw;
  }
  // The report lives in the raiser's stack frame, which the transfer leaves.
  frame->report = *report;
  RuntimeThreadVariables& tv = RuntimeThreadVars();
  frame->active = ActiveExceptionEntry{tv.activeExceptionList, address, object, &frame->report, chainAtHandler};
  tv.activeExceptionList = &frame->active;
  frame->registration.handler = DisposeHandledException;
  SendDebuggerNotification(kNotifyEnterExcept, 2, reinterpret_cast<std::uintptr_t>(BlockAddress(frame)),
                           reinterpret_cast<std::uintptr_t>(&frame->report));
  TransferToFrame(frame);
}

}  // namespace

namespace {

// The object and address of an exception: the raised object, or the one
// the OS-exception hook makes of a processor exception (announced to the
// debugger as converted). False when the hook makes none.
bool ObjectOfException(ExceptionReportRecord* report, ContextRecord* context, TObject** object,
                       const void** address) {
  if (report->exceptionNum == kLanguageException) {
    *object = reinterpret_cast<TObject*>(report->parameters[1]);
    *address = reinterpret_cast<const void*>(report->parameters[0]);
    return true;
  }
  OsExceptionObjectFunc hook = OsExceptionObjectHook;
  *object = hook ? hook(report) : nullptr;
  if (!*object) return false;
  *address = report->exceptionAddress;
  SendDebuggerNotification(kNotifyConverted, 2, reinterpret_cast<std::uintptr_t>(*object),
                           reinterpret_cast<std::uintptr_t>(context));
  return true;
}

}  // namespace

std::uint32_t HandleAnyException(ExceptionReportRecord* report, ExceptionRegistration* registration,
                                 ContextRecord* context, void*) {
  if (IsUnwinding(report) || IsDebuggerNotification(report->exceptionNum)) return XCPT_CONTINUE_SEARCH;
  if (report->exceptionNum != kLanguageException) {
    if (IsTerminationException(report->exceptionNum)) return XCPT_CONTINUE_SEARCH;
    ResetCoprocessor();
  }
  TObject* object;
  const void* address;
  if (!ObjectOfException(report, context, &object, &address)) return XCPT_CONTINUE_SEARCH;
  FrameOf(registration)->selected = nullptr;
  EnterHandler(FrameOf(registration), report, object, address);
}

std::uint32_t HandleOnException(ExceptionReportRecord* report, ExceptionRegistration* registration,
                                ContextRecord* context, void*) {
  if (IsUnwinding(report) || IsDebuggerNotification(report->exceptionNum)) return XCPT_CONTINUE_SEARCH;
  const bool language = report->exceptionNum == kLanguageException;
  const TClassRecord* cls = nullptr;
  if (language) {
    auto* object = reinterpret_cast<TObject*>(report->parameters[1]);
    cls = object ? object->GetClass() : nullptr;
  } else {
    if (IsTerminationException(report->exceptionNum)) return XCPT_CONTINUE_SEARCH;
    ResetCoprocessor();
    OsExceptionClassFunc classHook = OsExceptionClassHook;
    cls = classHook ? classHook(report) : nullptr;
    if (!cls) return XCPT_CONTINUE_SEARCH;
  }
  ExceptionFrame* frame = FrameOf(registration);
  const SelectorTable* table = frame->selectors;
  const SelectorEntry* match = nullptr;
  for (std::uint32_t i = 0; table && i < table->count && !match; ++i) {
    const SelectorEntry& e = table->entries[i];
    if (!e.classRef || (cls && ClassMatches(cls, e.classRef))) match = &e;
  }
  if (!match) return XCPT_CONTINUE_SEARCH;
  TObject* object;
  const void* address;
  // The class hook named a class, so its companion makes the object; a hook
  // pair that disagrees leaves the exception to the frames outside.
  if (!ObjectOfException(report, context, &object, &address)) return XCPT_CONTINUE_SEARCH;
  frame->selected = match;
  EnterHandler(frame, report, object, address);
}

std::uint32_t HandleFinally(ExceptionReportRecord* report, ExceptionRegistration* registration, ContextRecord*,
                            void*) {
  if (!IsUnwinding(report) || IsTerminationException(report->exceptionNum)) return XCPT_CONTINUE_SEARCH;
  ExceptionFrame* frame = FrameOf(registration);
  // The block runs at most once, also if it raises itself.
  frame->registration.handler = ContinueSearchStub;
  SendDebuggerNotification(kNotifyFinally, 2, reinterpret_cast<std::uintptr_t>(frame->blockContext),
                           reinterpret_cast<std::uintptr_t>(report));
  if (frame->finallyBlock) frame->finallyBlock(frame->blockContext);
  return XCPT_CONTINUE_SEARCH;
}

__attribute__((noinline)) void LeaveFinally(ExceptionFrame* frame) {
  UnlinkExceptionFrame(frame);
  if (frame->registration.handler == HandleFinally) {
    frame->registration.handler = ContinueSearchStub;
    SendDebuggerNotification(kNotifyFinally, 2, reinterpret_cast<std::uintptr_t>(frame->blockContext), 0);
    if (frame->finallyBlock) frame->finallyBlock(frame->blockContext);
    SendDebuggerNotification(kNotifyFinally, 2, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)), 0);
  }
}

__attribute__((noinline)) void LeaveExcept() {
  RuntimeThreadVariables& tv = RuntimeThreadVars();
  ActiveExceptionEntry* entry = tv.activeExceptionList;
  if (!entry) return;
  ExceptionFrame* frame = FrameOfActiveEntry(entry);
  tv.activeExceptionList = entry->next;
  entry->next = nullptr;
  // Unlink first: a destructor that raises must not find this frame again.
  frame->registration.handler = ContinueSearchStub;
  UnlinkExceptionFrame(frame);
  FreeObject(entry->object);
  SendDebuggerNotification(kNotifyLeaveExcept, 1, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}

__attribute__((noinline)) void ReraiseException() {
  RuntimeThreadVariables& tv = RuntimeThreadVars();
  ActiveExceptionEntry* entry = tv.activeExceptionList;
  if (!entry) {
    // Nothing is being handled: nothing can go on outward.
    TerminateProgram(217, __builtin_return_address(0));
  }
  ExceptionFrame* frame = FrameOfActiveEntry(entry);
  frame->registration.handler = ContinueSearchStub;
  tv.activeExceptionList = entry->next;
  entry->next = nullptr;
  frame->report.flags &= ~Platform::EH_UNWINDING;
  if (frame->report.exceptionNum != kLanguageException) {
    // The frames outside convert the report again if they want an object.
    FreeObject(entry->object);
    entry->object = nullptr;
    SendDebuggerNotification(kNotifyReraiseOsException, 0);
  }
  // The search goes on with the frames outside this one; whoever takes the
  // exception unwinds everything inside, this frame included.
  Platform::DispatchExceptionFrom(frame->registration.previous, &frame->report, nullptr);
  Platform::EndProcessForUnhandledException(&frame->report);
}

TAVRIL_EXPORT(2192, "RaiseObject", Routine, &RaiseObject);
TAVRIL_EXPORT(2373, "HandleAnyException", Routine, &HandleAnyException);
TAVRIL_EXPORT(2336, "HandleOnException", Routine, &HandleOnException);
TAVRIL_EXPORT(2277, "HandleFinally", Routine, &HandleFinally);
TAVRIL_EXPORT(2204, "LeaveFinally", Routine, &LeaveFinally);
TAVRIL_EXPORT(2360, "LeaveExcept", Routine, &LeaveExcept);
TAVRIL_EXPORT(2214, "ReraiseException", Routine, &ReraiseException);

}  // namespace System
