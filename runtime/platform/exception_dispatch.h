// Raising and unwinding over the calling thread's chain of exception
// registrations, the way the system dispatches exceptions: the handlers are
// searched from the innermost registration outward before anything is
// unwound; a handler that takes the exception asks for the registrations
// inside its own to be unwound (their handlers run once more with the
// unwinding flag, then they leave the chain) and continues on its own.
#pragma once
#include <cstdint>

#include "runtime/platform/exceptions.h"

namespace System::Platform {

// Machine state at the point of a processor exception (nil for exceptions
// raised by software).
struct ContextRecord {
  std::uintptr_t instructionPointer;
  std::uintptr_t stackPointer;
  std::uintptr_t framePointer;
  std::uint32_t trapNumber;
  std::uint32_t errorCode;
  std::uint16_t fpuControlWord;
  std::uint16_t fpuStatusWord;
};

// The calling thread's chain head (kEndOfChain when empty).
ExceptionRegistration* ExceptionChainHead();
void SetExceptionChainHead(ExceptionRegistration* head);

// Links `registration` at the head of the calling thread's chain.
void LinkRegistration(ExceptionRegistration* registration);

// True when `registration` is in the calling thread's chain.
bool IsRegistrationLinked(const ExceptionRegistration* registration);

// Removes `registration` and every registration inside it from the chain
// (nothing when it is not linked).
void UnlinkRegistration(ExceptionRegistration* registration);

// Offers the report to the handlers from the innermost registration
// outward. Continuable reports (flags without EH_NONCONTINUABLE) are first
// offered to the debugger port. Returns XCPT_CONTINUE_EXECUTION when a
// handler (or the debugger port) asked to continue, XCPT_CONTINUE_SEARCH
// when the end of the chain was reached. A handler that takes the exception
// does not return here.
std::uint32_t DispatchException(ExceptionReportRecord* report, ContextRecord* context);

// The same search, starting at `start` (registrations inside it are
// skipped: they are not asked, but a later unwind still removes them).
std::uint32_t DispatchExceptionFrom(ExceptionRegistration* start, ExceptionReportRecord* report,
                                    ContextRecord* context);

// Raises a software exception on the calling thread. Returns only for a
// continuable report that nobody took or that a handler continued. A
// non-continuable report that reaches the end of the chain ends the process
// (see EndProcessForUnhandledException).
ApiRet DosRaiseException(ExceptionReportRecord* report);

// Calls the handlers of every registration inside `target` with
// EH_UNWINDING set (and EH_EXIT_UNWIND when target is kEndOfChain, which
// unwinds the whole chain), removing each from the chain after its handler
// returned. ERROR_INVALID_PARAMETER when target is not in the chain
// (nothing is unwound then).
ApiRet DosUnwindException(ExceptionRegistration* target, ExceptionReportRecord* report);

// What the system does with a non-continuable exception no handler took:
// a one-line notice on handle 2, then the process ends with exit code 255.
[[noreturn]] void EndProcessForUnhandledException(const ExceptionReportRecord* report);

// A debugger's first look at continuable exceptions (the runtime's
// debugger notifications). Returns XCPT_CONTINUE_EXECUTION to consume the
// report, XCPT_CONTINUE_SEARCH to pass it on. Nil = no debugger.
using DebuggerPortFunc = std::uint32_t (*)(ExceptionReportRecord* report, ContextRecord* context);
void SetDebuggerPort(DebuggerPortFunc port);

// Executes a breakpoint instruction with a, b and c in the first three
// result registers (rax, rdx, rcx), for a debugger to read.
void DebugBreak(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c);

}  // namespace System::Platform
