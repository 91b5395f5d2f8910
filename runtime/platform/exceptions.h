// The platform's exception reports and per-thread handler chain.
#pragma once
#include <cstdint>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

inline constexpr std::uint32_t EXCEPTION_MAXIMUM_PARAMETERS = 4;

// Report flags.
enum : std::uint32_t {
  EH_NONCONTINUABLE = 0x01,
  EH_UNWINDING = 0x02,
  EH_EXIT_UNWIND = 0x04,
};

// Exception numbers the layer produces.
enum : std::uint32_t {
  XCPT_GUARD_PAGE_VIOLATION = 0x80000001u,
  XCPT_UNABLE_TO_GROW_STACK = 0x80010001u,
  XCPT_ACCESS_VIOLATION = 0xC0000005u,
  XCPT_UNWIND = 0xC0000026u,
  XCPT_ARRAY_BOUNDS_EXCEEDED = 0xC0000093u,
  XCPT_FLOAT_DENORMAL_OPERAND = 0xC0000094u,
  XCPT_FLOAT_DIVIDE_BY_ZERO = 0xC0000095u,
  XCPT_FLOAT_INEXACT_RESULT = 0xC0000096u,
  XCPT_FLOAT_INVALID_OPERATION = 0xC0000097u,
  XCPT_FLOAT_OVERFLOW = 0xC0000098u,
  XCPT_FLOAT_STACK_CHECK = 0xC0000099u,
  XCPT_FLOAT_UNDERFLOW = 0xC000009Au,
  XCPT_INTEGER_DIVIDE_BY_ZERO = 0xC000009Bu,
  XCPT_INTEGER_OVERFLOW = 0xC000009Cu,
  XCPT_PRIVILEGED_INSTRUCTION = 0xC000009Du,
  XCPT_ILLEGAL_INSTRUCTION = 0xC000001Cu,
  XCPT_PROCESS_TERMINATE = 0xC0010001u,
  XCPT_ASYNC_PROCESS_TERMINATE = 0xC0010002u,
  XCPT_SIGNAL = 0xC0010003u,
};

// An exception report. Parameters are pointer-sized so that addresses and
// objects fit.
struct ExceptionReportRecord {
  std::uint32_t exceptionNum;
  std::uint32_t flags;
  ExceptionReportRecord* nested;
  const void* exceptionAddress;
  std::uint32_t parameterCount;
  std::uintptr_t parameters[EXCEPTION_MAXIMUM_PARAMETERS];
};

struct ExceptionRegistration;
struct ContextRecord;  // the machine state at the fault (opaque here)

enum : std::uint32_t { XCPT_CONTINUE_SEARCH = 0, XCPT_CONTINUE_EXECUTION = 0xFFFFFFFFu };

using ExceptionHandlerFunc = std::uint32_t (*)(ExceptionReportRecord* report, ExceptionRegistration* registration,
                                               ContextRecord* context, void* dispatcherContext);

// The platform's registration record: the first two words of every frame.
struct ExceptionRegistration {
  ExceptionRegistration* previous;
  ExceptionHandlerFunc handler;
};

// The end of the chain.
inline ExceptionRegistration* const kEndOfChain = reinterpret_cast<ExceptionRegistration*>(~std::uintptr_t{0});

}  // namespace System::Platform
