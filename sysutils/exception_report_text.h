// The text of the report of an exception that nobody handled:
//   "Exception <class> in module <module> at <address>." LF
//   [ "File: <name> Line#: <line>" LF ] <message>
// from the report format of the string tables, with a carriage return put
// before every line feed.
#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace SysUtils {

// Room for the report text and its terminating zero.
inline constexpr std::uint32_t kReportTextSize = 256;

// The program module's file name part (after the last backslash), at most
// 63 characters.
System::ShortString<63> ReportModuleName();

// Composes the report into `out` (zero-terminated, at most 255 characters,
// never more) and returns its length. The format and the position text come
// from the string tables and the module's line table; an empty format (the
// string loader not bound) gives an empty report.
std::uint32_t ComposeReportText(System::ConstShortStringPtr className, const char* moduleName, const void* address,
                                System::ConstShortStringPtr message, char* out);

// Copies `text` putting a carriage return before every line feed, stopping
// where `out` (capacity bytes, the zero included) is full. Returns the
// length of the copy.
std::uint32_t InsertCarriageReturns(const char* text, char* out, std::uint32_t capacity);

}  // namespace SysUtils
