/*
 * Ends the program. TerminateProgram stores the code and address in the exported variables and
 * runs the exit procedures. When an address is set, it writes a one-line report to handle 2, then
 * exits the process with the code. HaltProgram takes the no-address path, and RaiseRuntimeError
 * passes its caller's address. The report is built in a 255-character short string from decimal
 * and hex helpers. It can add a source line, the exception code and the thread id.
 */
#include "runtime/termination.h"

#include "runtime/exit_procedures.h"
#include "runtime/exports.h"
#include "runtime/module_table.h"
#include "runtime/platform/files.h"
#include "runtime/platform/process.h"

namespace System {

std::int32_t TerminationCode = 0;
const void* ErrorAddress = nullptr;
std::uint32_t ExceptionCode = 0;

void AppendDecimal(ShortString<255>* s, std::int64_t value) {
  char buf[24];
  int n = 0;
  bool negative = value < 0;
  // Negating as unsigned avoids overflow for the most negative value.
  std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // The do-while writes "0" for zero; digits are collected least significant first and appended in
  // reverse.
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) s->Append('-');
  while (n) s->Append(buf[--n]);
}

namespace {
void AppendHexDigits(ShortString<255>* s, std::uint64_t v, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  // Fixed width with leading zeros: 0x1A with 8 digits becomes "0000001A".
  for (int i = digits - 1; i >= 0; --i) s->Append(kHex[(v >> (i * 4)) & 0xF]);
}
}  // namespace

void AppendHex32(ShortString<255>* s, std::uint32_t value) { AppendHexDigits(s, value, 8); }

void AppendAddressHex(ShortString<255>* s, const void* address) {
  auto v = reinterpret_cast<std::uintptr_t>(address);
  // Addresses that fit in 32 bits print as 8 digits, others as 16.
  AppendHexDigits(s, v, v > 0xFFFFFFFFu ? 16 : 8);
}

void FormatErrorReport(ShortString<255>* report) {
  report->Clear();
  report->Append("Runtime error ");
  AppendDecimal(report, TerminationCode);
  report->Append(" at ");
  AppendAddressHex(report, ErrorAddress);
  std::uint32_t line = 0;
  ShortString<255> file;
  // When FindSourceLine succeeds, its file and line are appended as " (file#line)".
  if (FindSourceLine(&line, &file, ErrorAddress)) {
    report->Append(" (");
    report->Append(file.View());
    report->Append('#');
    AppendDecimal(report, line);
    report->Append(')');
  }
  if (ExceptionCode != 0) {
    report->Append(" (Exception ");
    AppendHex32(report, ExceptionCode);
    report->Append(')');
  }
  report->Append(" TID=");
  AppendDecimal(report, Platform::CurrentThreadId());
  // The line end must survive a long file name: make room for it.
  if (report->Length() > 252) report->bytes[0] = 252;
  // The cut to 252 leaves exactly room for these 3 characters, reaching 255.
  report->Append(".\r\n");
}

void TerminateProgram(std::int32_t code, const void* address) {
  TerminationCode = code;
  ErrorAddress = address;
  // The report and the exit code read the variables after the exit procedures run, so any change
  // those make to them takes effect.
  RunExitProcedures();
  // A halt passes no address and exits without a report.
  if (ErrorAddress) {
    ShortString<255> report;
    FormatErrorReport(&report);
    std::uint32_t written;
    Platform::DosWrite(2, report.Chars(), report.Length(), &written);
  }
  Platform::DosExit(Platform::EXIT_PROCESS, static_cast<std::uint32_t>(TerminationCode));
}

void HaltProgram(std::int32_t code) { TerminateProgram(code, nullptr); }

__attribute__((noinline)) void RaiseRuntimeError(std::int32_t code) {
  // noinline keeps the return address that of the compiled caller.
  TerminateProgram(code, __builtin_return_address(0));
}

namespace {
void FormatErrorReportExport(unsigned char* buffer) {
  ShortString<255> r;
  FormatErrorReport(&r);
  // Copies the length byte and the characters, so buffer needs Length() + 1 bytes, at most 256.
  for (int i = 0; i <= r.Length(); ++i) buffer[i] = r.bytes[i];
}
}  // namespace

TAVRIL_EXPORT(2211, "TerminationCode", Variable, &TerminationCode);
TAVRIL_EXPORT(2263, "ErrorAddress", Variable, &ErrorAddress);
TAVRIL_EXPORT(2155, "ExceptionCode", Variable, &ExceptionCode);
TAVRIL_EXPORT(2158, "HaltProgram", Routine, &HaltProgram);
TAVRIL_EXPORT(2239, "RaiseRuntimeError", Routine, &RaiseRuntimeError);
TAVRIL_EXPORT(2375, "TerminateProgram", Routine, &TerminateProgram);
TAVRIL_EXPORT(2201, "FormatErrorReport", Routine, &FormatErrorReportExport);

}  // namespace System
