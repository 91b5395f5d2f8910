/*
 * Keeps each thread's chain of exception registrations in its thread info block, with kEndOfChain
 * marking the empty chain. Dispatch walks the chain from the head outward, after an optional first
 * look by a debugger port, while unwinding calls each inner handler with the unwinding flag and
 * removes it from the chain. Linking pushes at the head and unlinking pops back to a
 * registration's predecessor, so registrations are used in nested, last-in first-out order.
 */
#include "runtime/platform/exception_dispatch.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "runtime/platform/process.h"

namespace System::Platform {
namespace {

// Stored and loaded atomically so another thread may install or clear the port while exceptions
// are dispatched.
std::atomic<DebuggerPortFunc> debuggerPort{nullptr};

// A thread's fresh chain head is null; it is turned into kEndOfChain on first access so callers
// see one end marker.
ExceptionRegistration*& Head() {
  ThreadInfoBlock* tib = CurrentThreadInfo();
  if (tib->exceptionChain == nullptr) tib->exceptionChain = kEndOfChain;
  return tib->exceptionChain;
}

}  // namespace

ExceptionRegistration* ExceptionChainHead() { return Head(); }

// Null is stored as kEndOfChain.
void SetExceptionChainHead(ExceptionRegistration* head) { Head() = head ? head : kEndOfChain; }

void LinkRegistration(ExceptionRegistration* registration) {
  ExceptionRegistration*& head = Head();
  registration->previous = head;
  head = registration;
}

bool IsRegistrationLinked(const ExceptionRegistration* registration) {
  for (ExceptionRegistration* r = Head(); r != kEndOfChain && r != nullptr; r = r->previous) {
    if (r == registration) return true;
  }
  return false;
}

void UnlinkRegistration(ExceptionRegistration* registration) {
  // Setting the head to the registration's predecessor drops it together with everything linked
  // after it.
  if (IsRegistrationLinked(registration)) Head() = registration->previous;
}

std::uint32_t DispatchExceptionFrom(ExceptionRegistration* start, ExceptionReportRecord* report,
                                    ContextRecord* context) {
  // The debugger port never sees non-continuable reports.
  if (!(report->flags & EH_NONCONTINUABLE)) {
    if (DebuggerPortFunc port = debuggerPort.load(std::memory_order_acquire)) {
      if (port(report, context) == XCPT_CONTINUE_EXECUTION) return XCPT_CONTINUE_EXECUTION;
    }
  }
  for (ExceptionRegistration* r = start; r != kEndOfChain && r != nullptr;) {
    // Read the next registration first: the handler may change the chain.
    ExceptionRegistration* outer = r->previous;
    // A registration without a handler passes the search on.
    std::uint32_t verdict = r->handler ? r->handler(report, r, context, nullptr) : XCPT_CONTINUE_SEARCH;
    if (verdict == XCPT_CONTINUE_EXECUTION) return XCPT_CONTINUE_EXECUTION;
    r = outer;
  }
  return XCPT_CONTINUE_SEARCH;
}

std::uint32_t DispatchException(ExceptionReportRecord* report, ContextRecord* context) {
  return DispatchExceptionFrom(Head(), report, context);
}

ApiRet DosRaiseException(ExceptionReportRecord* report) {
  if (!report) return ERROR_INVALID_PARAMETER;
  // No context record is passed for a software exception.
  std::uint32_t verdict = DispatchException(report, nullptr);
  if (report->flags & EH_NONCONTINUABLE) {
    // A software exception that cannot continue: continuing is no answer.
    (void)verdict;
    EndProcessForUnhandledException(report);
  }
  // A continuable report returns NO_ERROR whatever the handlers answered.
  return NO_ERROR;
}

ApiRet DosUnwindException(ExceptionRegistration* target, ExceptionReportRecord* report) {
  if (target != kEndOfChain && !IsRegistrationLinked(target)) return ERROR_INVALID_PARAMETER;
  // Used when the caller passes no report: an unwind report that cannot be continued.
  ExceptionReportRecord local{XCPT_UNWIND, EH_NONCONTINUABLE, nullptr, nullptr, 0, {}};
  if (!report) report = &local;
  report->flags |= EH_UNWINDING;
  if (target == kEndOfChain) report->flags |= EH_EXIT_UNWIND;
  for (;;) {
    // Head is read again on every pass because the handler may have changed the chain.
    ExceptionRegistration* r = Head();
    if (r == target || r == kEndOfChain || r == nullptr) break;
    if (r->handler) r->handler(report, r, nullptr, nullptr);
    // The handler may have linked and unlinked registrations of its own; the
    // one unwound leaves the chain with everything inside it.
    UnlinkRegistration(r);
  }
  return NO_ERROR;
}

void EndProcessForUnhandledException(const ExceptionReportRecord* report) {
  char line[128];
  // Addresses above 32 bits are printed with 16 hex digits, others with 8.
  int n = std::snprintf(line, sizeof line, "Exception %08X at %0*zX not handled TID=%u.\r\n", report->exceptionNum,
                        reinterpret_cast<std::uintptr_t>(report->exceptionAddress) > 0xFFFFFFFFu ? 16 : 8,
                        reinterpret_cast<std::uintptr_t>(report->exceptionAddress), CurrentThreadId());
  if (n > 0) {
    // snprintf returns the untruncated length, so the write is limited to what the buffer holds.
    ssize_t ignored = write(2, line, static_cast<std::size_t>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1));
    (void)ignored;
  }
  DosExit(EXIT_PROCESS, 255);
}

void SetDebuggerPort(DebuggerPortFunc port) { debuggerPort.store(port, std::memory_order_release); }

void DebugBreak(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
  // int3 traps to an attached debugger, with a, b and c in rax, rdx and rcx.
  __asm__ __volatile__("int3" : : "a"(a), "d"(b), "c"(c) : "memory");
}

}  // namespace System::Platform
