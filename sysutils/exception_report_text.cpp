/*
 * Builds the text of the report for an unhandled exception. ComposeReportText loads the report
 * format from the string resources. When the module's line table knows the address, it also adds a
 * file-and-line position. It then formats the class, module, address, position and message into a
 * 256-byte buffer. Finally InsertCarriageReturns expands the line ends, and its capacity keeps the
 * result within the same size.
 */
#include "sysutils/exception_report_text.h"

#include <cstring>

#include "runtime/module_table.h"
#include "runtime/platform/process.h"
#include "sysutils/format.h"
#include "sysutils/string_resources.h"

namespace SysUtils {

System::ShortString<63> ReportModuleName() {
  char path[256];
  const std::uint32_t length = System::Platform::QueryProgramPath(path, sizeof path);
  std::uint32_t start = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    // Only the part after the last backslash is kept, and a path without one is used whole. For
    // example, "C:\APP\DEMO.EXE" gives "DEMO.EXE".
    if (path[i] == '\\') start = i + 1;
  }
  return System::ShortString<63>(std::string_view(path + start, length - start));
}

std::uint32_t InsertCarriageReturns(const char* text, char* out, std::uint32_t capacity) {
  if (capacity == 0) return 0;
  std::uint32_t n = 0;
  // The n + 1 < capacity test always leaves one byte for the terminating zero.
  for (const char* p = text; *p && n + 1 < capacity; ++p) {
    if (*p == '\n') {
      // A line end goes in whole or not at all.
      if (n + 2 >= capacity) break;
      out[n++] = '\r';
    }
    out[n++] = *p;
  }
  out[n] = '\0';
  return n;
}

std::uint32_t ComposeReportText(System::ConstShortStringPtr className, const char* moduleName, const void* address,
                                System::ConstShortStringPtr message, char* out) {
  char format[kReportTextSize];
  const std::int32_t formatLength =
      LoadStringFromModule(0, 0, kResExceptionReport, static_cast<std::int32_t>(sizeof format), format);
  // A failed or overlong load leaves an empty format, and so an empty report.
  format[formatLength > 0 && formatLength < static_cast<std::int32_t>(sizeof format) ? formatLength : 0] = '\0';

  char position[kReportTextSize] = "";
  std::uint32_t line = 0;
  System::ShortString<255> fileName;
  if (System::FindSourceLine(&line, &fileName, address)) {
    const FormatArgument arguments[] = {ShortStringArgument(fileName.Raw()),
                                        IntegerArgument(static_cast<std::int32_t>(line))};
    // A lastIndex of 1 means two arguments, the file name and the line.
    FormatZeroTerminatedLimited(position, kReportTextSize - 1, "File: %s Line#: %d\n", arguments, 1);
  }

  const std::uint32_t messageLength = message ? message[0] : 0;
  const char* period = messageLength > 0 && message[messageLength] != '.' ? "." : "";
  static const unsigned char kNoText[1] = {0};
  const FormatArgument arguments[] = {
      ShortStringArgument(className ? className : kNoText),
      ZeroTerminatedArgument(moduleName ? moduleName : ""),
      PointerArgument(address),
      ZeroTerminatedArgument(position),
      ShortStringArgument(message ? message : kNoText),
      // The format consumes five arguments; the period is passed as the
      // sixth and so never shown.
      ZeroTerminatedArgument(period),
  };
  char composed[kReportTextSize];
  FormatZeroTerminatedLimited(composed, kReportTextSize - 1, format, arguments, 5);
  // The composed text holds at most 255 characters; the expansion may drop its tail to stay within
  // the same buffer size.
  return InsertCarriageReturns(composed, out, kReportTextSize);
}

}  // namespace SysUtils
