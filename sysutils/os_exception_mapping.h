// From OS exceptions and runtime error kinds to exception classes and
// messages.
//
// Error indices 0 to 15 name the kinds of failure: 0 I/O error, 1 out of
// memory, 2 invalid pointer, 3 integer division by zero, 4 range check,
// 5 integer overflow, 6 invalid floating-point operation, 7 floating-point
// division by zero, 8 overflow, 9 underflow, 10 invalid class cast, 11
// access violation, 12 privileged instruction, 13 Ctrl-C, 14 stack
// overflow, 15 any other OS exception.
#pragma once
#include <cstdint>

#include "runtime/class_model.h"
#include "runtime/platform/exceptions.h"

namespace SysUtils {

class Exception;

// One row of the error map (indices 2 to 15).
struct ErrorMapEntry {
  System::TClass cls;
  std::uint16_t messageId;
};

// The class and message of error index 2 to 15; nil for any other index.
const ErrorMapEntry* ErrorMapRow(std::uint32_t index);

// The error index of an OS/2 exception number (15 for one without a kind
// of its own).
std::uint32_t MapOsException(std::uint32_t exceptionNumber);

// The class OsExceptionToObject makes for the report, without making it.
System::TClass OsExceptionToClass(System::Platform::ExceptionReportRecord* report);

// A new exception object for a non-language OS exception: the error map's
// class and message, the access-violation text with the faulting and the
// accessed address, or EExternalException with its own copy of the report.
System::TObject* OsExceptionToObject(System::Platform::ExceptionReportRecord* report);

}  // namespace SysUtils
