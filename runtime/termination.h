// How the program ends: exit code, runtime errors and their one-line report.
#pragma once
#include <cstdint>

#include "runtime/platform/process.h"
#include "runtime/short_string.h"

namespace System {

extern std::int32_t TerminationCode;  // exit code; the error number after a runtime error
extern const void* ErrorAddress;      // code address of the runtime error; nil for a normal end
extern std::uint32_t ExceptionCode;   // OS exception number behind the runtime error, 0 if none

// Ends the program with `code`: exit procedures, then the process ends.
[[noreturn]] void HaltProgram(std::int32_t code);

// Ends the program with runtime error `code` at the address the call
// returns to.
[[noreturn]] void RaiseRuntimeError(std::int32_t code);

// Common end: sets TerminationCode and ErrorAddress, runs the exit
// procedures, writes the report to handle 2 when ErrorAddress is still set,
// and ends the process with TerminationCode.
[[noreturn]] void TerminateProgram(std::int32_t code, const void* address);

// The report for the current TerminationCode and ErrorAddress, e.g.
// "Runtime error 201 at 0001A2F4 (MAIN#27) TID=1." + CR LF.
void FormatErrorReport(ShortString<255>* report);

// Appends a code address as 8 upper-case hex digits when it fits in 32
// bits, else 16.
void AppendAddressHex(ShortString<255>* s, const void* address);
void AppendHex32(ShortString<255>* s, std::uint32_t value);
void AppendDecimal(ShortString<255>* s, std::int64_t value);

}  // namespace System
