// Exception frames of protected blocks, the handlers the platform calls for
// them, raising exception objects and leaving protected blocks.
//
// A protected block links an ExceptionFrame into the thread's chain. When
// an exception is raised, the platform offers it to the frames' handlers
// from the innermost outward. A handler that takes it first has the frames
// inside its own unwound (their finally blocks run), records the exception
// in the thread's active-exception list and then carries control to its
// block by throwing a FrameTransfer, which only the C++ `try` of that
// frame's block catches; C++ destructors between the raise and the block
// run on the way. The templates of exception_blocks.h do the linking and
// catching for C++ code.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/class_model.h"
#include "runtime/platform/exception_dispatch.h"
#include "runtime/platform/exceptions.h"

namespace System {

// The number of the language exception: parameter 0 is the raise address,
// parameter 1 the exception object.
inline constexpr std::uint32_t kLanguageException = 0x0EEDFACEu;

// Debugger notifications (raised only when DebuggerNotifications is 1).
enum : std::uint32_t {
  kNotifyReraiseOsException = 0x0EEDFACFu,
  kNotifyEnterExcept = 0x0EEDFAD0u,
  kNotifyFinally = 0x0EEDFAD1u,
  kNotifyLeaveExcept = 0x0EEDFAD2u,
  kNotifyUnhandled = 0x0EEDFAD3u,
  kNotifyConverted = 0x0EEDFAD4u,
};

// One exception being handled on this thread (innermost first).
struct ActiveExceptionEntry {
  ActiveExceptionEntry* next;
  const void* exceptionAddress;
  TObject* object;
  Platform::ExceptionReportRecord* report;
  Platform::ExceptionRegistration* chainAtHandler;  // chain head when the handler was called
};

// A class-selected handler table: a nil class matches every exception.
struct SelectorEntry {
  const TClassRecord* classRef;
  const void* code;  // what the frame's block runs for this class
};
struct SelectorTable {
  std::uint32_t count;
  const SelectorEntry* entries;
};

using FinallyBlock = void (*)(void* context);

struct ExceptionFrame {
  Platform::ExceptionRegistration registration{};  // previous frame, handler
  void* frameBase = nullptr;                        // the protected function's frame
  // The code behind the handler: the finally block (HandleFinally), the
  // except block (HandleAnyException) or the selector table
  // (HandleOnException).
  FinallyBlock finallyBlock = nullptr;
  void* blockContext = nullptr;
  const SelectorTable* selectors = nullptr;
  // Filled when control enters the frame's block (left uninitialised
  // until then: linking a frame is on every protected block's path).
  const SelectorEntry* selected = nullptr;
  Platform::ExceptionReportRecord report;
  ActiveExceptionEntry active;
};

// Carries control to the block of `Target()`. Thrown only by the handlers
// of this file; a frame's `try` that catches one for another frame throws
// it on.
class FrameTransfer {
 public:
  ExceptionFrame* Target() const { return target_; }

 private:
  explicit FrameTransfer(ExceptionFrame* target) : target_(target) {}
  ExceptionFrame* target_;
  friend struct FrameTransferAccess;
};

// Links `frame` at the head of the calling thread's chain with `handler`.
void LinkExceptionFrame(ExceptionFrame* frame, Platform::ExceptionHandlerFunc handler);

// Removes `frame` (and any frame inside it) from the chain if it is linked.
void UnlinkExceptionFrame(ExceptionFrame* frame);

// Raises `object` as the language exception; the exception address is the
// address the call returns to. Does not return.
[[noreturn]] void RaiseObject(TObject* object);
// The same with an explicit exception address.
[[noreturn]] void RaiseObjectAt(TObject* object, const void* address);

// The handlers of protected blocks.
std::uint32_t HandleAnyException(Platform::ExceptionReportRecord* report, Platform::ExceptionRegistration* frame,
                                 Platform::ContextRecord* context, void* dispatcherContext);
std::uint32_t HandleOnException(Platform::ExceptionReportRecord* report, Platform::ExceptionRegistration* frame,
                                Platform::ContextRecord* context, void* dispatcherContext);
std::uint32_t HandleFinally(Platform::ExceptionReportRecord* report, Platform::ExceptionRegistration* frame,
                            Platform::ContextRecord* context, void* dispatcherContext);

// Normal exit from a protected block with a finally part: unlinks the frame
// and runs the finally block.
void LeaveFinally(ExceptionFrame* frame);

// End of an except block or class-selected handler: releases the exception
// being handled and unlinks its frame.
void LeaveExcept();

// Inside a handler: the exception being handled goes on to the frames
// outside. Does not return.
[[noreturn]] void ReraiseException();

// The innermost exception being handled on this thread, or nil.
ActiveExceptionEntry* ActiveExceptions();

// The frame whose block handles `entry`.
ExceptionFrame* FrameOfActiveEntry(ActiveExceptionEntry* entry);

// Removes `entry` from the active list wherever it is; false if absent.
bool RemoveActiveException(ActiveExceptionEntry* entry);

// The outermost handler of programs and runtime-started threads.
std::uint32_t TopLevelHandler(Platform::ExceptionReportRecord* report, Platform::ExceptionRegistration* frame,
                              Platform::ContextRecord* context, void* dispatcherContext);

// Makes `space` the chain head with TopLevelHandler.
void InstallTopLevelFrame(ExceptionFrame* space);

// The main thread's top-level frame (kept in static storage) plus the
// processor-exception and break-signal handlers. Installed once.
void InstallProgramTopLevelFrame();

// Runtime error an OS exception becomes without a converting hook; 0 for
// the break signal, which the runtime does not handle.
std::int32_t RuntimeErrorOfOsException(std::uint32_t exceptionNumber);

// Exceptions the runtime's handlers never handle (process and thread end,
// guard page, plain unwind).
bool IsTerminationException(std::uint32_t exceptionNumber);

// The debugger notifications the runtime raises (never handled by the
// runtime's own handlers).
bool IsDebuggerNotification(std::uint32_t exceptionNumber);

// Raises notification `number` with `count` parameters when
// DebuggerNotifications is 1.
void SendDebuggerNotification(std::uint32_t number, std::uint32_t count, std::uintptr_t p0 = 0,
                              std::uintptr_t p1 = 0);

// The SystemExceptionHook chain: each hook is called with the variable
// cleared; 0 passes on to the hook it stored back, anything else is the
// answer. Returns 0 when no hook took the report.
std::uint32_t OfferToSystemExceptionHooks(Platform::ExceptionReportRecord* report,
                                          Platform::ExceptionRegistration* frame, Platform::ContextRecord* context,
                                          void* dispatcherContext);

// For debuggers: calls `routine` with up to six 32-bit arguments inside a
// private frame, then executes a breakpoint with the result (or, when an
// exception escaped, the exception address, number and parameter 1).
std::uintptr_t DebuggerCall(const void* routine, std::uint32_t count, const std::uint32_t* arguments);

}  // namespace System
