// Processor exceptions and the break signal.
//
// SIGSEGV, SIGBUS, SIGFPE and SIGILL become exception reports that are
// dispatched over the faulting thread's chain from inside the signal
// handler, which runs on the thread's alternate signal stack (so that a
// stack overflow can be reported too). A handler that takes the report
// carries control out of the signal frame. A report that no handler takes
// gets the signal's default action after the process-end callbacks ran.
//
// SIGINT and SIGQUIT are the break signal (XCPT_SIGNAL with parameter
// XCPT_SIGNAL_INTR or XCPT_SIGNAL_BREAK). The signal arrives at an
// arbitrary instruction, where control cannot be carried elsewhere, so the
// report goes only to the break filter; when the filter does not handle it
// the default action applies.
#pragma once
#include <cstdint>

#include "runtime/platform/exception_dispatch.h"

namespace System::Platform {

// Parameter 0 of an access violation.
enum : std::uint32_t {
  XCPT_UNKNOWN_ACCESS = 0,
  XCPT_READ_ACCESS = 1,
  XCPT_WRITE_ACCESS = 2,
  XCPT_EXECUTE_ACCESS = 4,
};

// Parameter 0 of the break signal.
enum : std::uint32_t { XCPT_SIGNAL_INTR = 1, XCPT_SIGNAL_KILLPROC = 3, XCPT_SIGNAL_BREAK = 4 };

// Installs the signal handlers (once per process) and gives the calling
// thread its alternate signal stack.
void InstallFaultHandlers();

// Gives the calling thread an alternate signal stack with a guard page if it
// has none; it is released when the thread ends.
void EnsureAlternateSignalStack();

// The break filter: returns non-zero when it handled the break signal.
using BreakSignalFilter = std::uint32_t (*)(ExceptionReportRecord* report, ContextRecord* context);
void SetBreakSignalFilter(BreakSignalFilter filter);

}  // namespace System::Platform
