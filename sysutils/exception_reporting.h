// The report of an exception that nobody handled: composed from the report
// format of the string tables and shown in a pop-up screen, on standard
// output or in a message box.
#pragma once
#include <cstdint>

#include "runtime/class_model.h"
#include "runtime/platform/cell_console.h"

namespace SysUtils {

// Non-zero: a text-mode program shows the report in the pop-up screen
// (standard output when there is no screen for one); zero: on standard
// output.
extern std::uint8_t ReportInPopup;

// Shows the report of `object` raised at `address`: the pop-up screen or
// standard output in text-mode programs, a message box through the bound
// window-system entries otherwise. A report asked for while another one is
// under way (on any thread) shows nothing.
void ReportException(System::TObject* object, const void* address);

// The unhandled-exception hook: the report, then the program ends with
// exit code 1. An EAbort ends it without a report.
[[noreturn]] void ReportAndHalt(System::TObject* object, const void* address);

// Draws the report on a pop-up screen: every cell bright white on red, the
// text from row 12 on (carriage return and line feed move the cursor, any
// other control character shows as "?").
void DrawReportPopUp(System::Platform::CellConsole& screen, const char* text, std::uint32_t length);

}  // namespace SysUtils
