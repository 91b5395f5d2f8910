// Shared by the exception units of the runtime only.
#pragma once
#include "runtime/exception_frames.h"

namespace System {

// Carries control to the block of `frame` (throws the frame's transfer).
[[noreturn]] void TransferToFrame(ExceptionFrame* frame);

// A handler that never takes anything (a frame whose block ran or must not
// run again).
std::uint32_t ContinueSearchStub(Platform::ExceptionReportRecord* report, Platform::ExceptionRegistration* frame,
                                 Platform::ContextRecord* context, void* dispatcherContext);

inline ExceptionFrame* FrameOf(Platform::ExceptionRegistration* registration) {
  return reinterpret_cast<ExceptionFrame*>(registration);
}

inline bool IsUnwinding(const Platform::ExceptionReportRecord* report) {
  return (report->flags & (Platform::EH_UNWINDING | Platform::EH_EXIT_UNWIND)) != 0;
}

}  // namespace System
