// The library's string tables and the routines that load texts from them.
//
// Texts are identified by 16-bit ids: 61440-61632 hold the component
// library's messages, 65408-65452 the standard utilities' messages and
// 65472-65517 the month and day names. The tables are compiled into the
// library and reached through the window system's string loader
// (WinLoadString), which the standard utilities bind at start-up; while it
// is not bound every text is empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/platform/bound_entry_registry.h"
#include "runtime/short_string.h"
#include "sysutils/format_arguments.h"

namespace SysUtils {

// Ids of the texts the standard utilities load themselves.
enum : std::uint32_t {
  kResInvalidInteger = 65408,
  kResInvalidFloat = 65409,
  kResInvalidDate = 65410,
  kResInvalidTime = 65411,
  kResInvalidDateTime = 65412,
  kResInvalidTimeEncode = 65413,
  kResInvalidDateEncode = 65414,
  kResOutOfMemory = 65415,
  kResInOutError = 65416,
  kResFileNotFound = 65417,
  kResInvalidFilename = 65418,
  kResTooManyOpenFiles = 65419,
  kResAccessDenied = 65420,
  kResEndOfFile = 65421,
  kResDiskFull = 65422,
  kResInvalidInput = 65423,
  kResDivByZero = 65424,
  kResRangeError = 65425,
  kResIntOverflow = 65426,
  kResInvalidOp = 65427,
  kResZeroDivide = 65428,
  kResOverflow = 65429,
  kResUnderflow = 65430,
  kResInvalidPointer = 65431,
  kResInvalidCast = 65432,
  kResAccessViolation = 65433,
  kResStackOverflow = 65434,
  kResControlC = 65435,
  kResPrivilege = 65436,
  kResOperationAborted = 65437,
  kResExceptionReport = 65438,
  kResApplicationError = 65439,
  kResInvalidFormat = 65440,
  kResArgumentMissing = 65441,
  kResRead = 65445,
  kResWrite = 65446,
  kResFormatTooLong = 65448,
  kResExternalException = 65452,
};

// The text of string `id` in the library's tables; false when the tables
// have none (an empty position counts as none).
bool FindStringResource(std::uint32_t id, std::string_view* text);

// The string loader over the library's tables, with WinLoadString's
// contract: module 0 (the program, which the library's tables serve) only;
// copies at most capacity - 1 characters and a zero; returns the number of
// characters copied, 0 for an unknown id, another module or a capacity
// below 1 (nothing is written then).
std::int32_t LoadStringFromTables(std::uintptr_t anchor, System::Platform::ModuleHandle module, std::uint32_t id,
                                  std::int32_t capacity, char* buffer);

// Makes LoadStringFromTables the window system's string loader (PMWIN 781)
// in the registry of run-time bound entry points.
void ProvideStringTables();

// Calls the bound WinLoadString with these arguments; 0 when it is not
// bound.
std::int32_t LoadStringFromModule(std::uintptr_t anchor, System::Platform::ModuleHandle module, std::uint32_t id,
                                  std::int32_t capacity, char* buffer);

// The text of resource `id` from the program's module, at most 253
// characters; empty when there is none or the loader is not bound.
System::ShortString<255> LoadResourceString(std::uint32_t id);

// Format(LoadResourceString(id), arguments), at most 255 characters.
System::ShortString<255> LoadResourceStringFormatted(std::uint32_t id, const FormatArgument* arguments,
                                                     std::int32_t lastIndex);

}  // namespace SysUtils
