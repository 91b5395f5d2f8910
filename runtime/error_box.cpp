/*
 * Shows a runtime-error message box from the exit-procedure chain. InstallErrorBox saves
 * ExitProcedure and puts ShowErrorBox in its place. ShowErrorBox shows the formatted text only
 * when ErrorAddress is set, no UnhandledExceptionHook exists and a presenter is installed, and
 * then restores the saved procedure.
 */
#include "runtime/error_box.h"

#include <cstring>

#include "runtime/exception_hooks.h"
#include "runtime/exit_procedures.h"
#include "runtime/exports.h"
#include "runtime/termination.h"

namespace System {

ErrorBoxPresenterFunc ErrorBoxPresenter = nullptr;

namespace {
ExitProc savedExit = nullptr;
}

void FormatErrorBoxText(char* out, unsigned cap) {
  if (!out || cap == 0) return;
  ShortString<255> s;
  s.Append("Runtime error ");
  AppendDecimal(&s, TerminationCode);
  s.Append(" at ");
  AppendAddressHex(&s, ErrorAddress);
  if (ExceptionCode != 0) {
    s.Append(" (Exception ");
    AppendHex32(&s, ExceptionCode);
    s.Append(')');
  }
  s.Append(" TID=");
  AppendDecimal(&s, Platform::CurrentThreadId());
  s.Append('.');
  // At most cap - 1 characters are copied so the terminator always fits; a cap of 1 gives an empty
  // string.
  unsigned n = s.Length() < cap - 1 ? s.Length() : cap - 1;
  std::memcpy(out, s.Chars(), n);
  out[n] = '\0';
}

void ShowErrorBox() {
  if (ErrorAddress && !UnhandledExceptionHook && ErrorBoxPresenter) {
    char text[256];
    FormatErrorBoxText(text, sizeof text);
    ErrorBoxPresenter(text, "Quillon RTL");
  }
  ExitProcedure = savedExit;
}

void InstallErrorBox() {
  savedExit = ExitProcedure;
  ExitProcedure = ShowErrorBox;
}

TAVRIL_EXPORT(2141, "InstallErrorBox", Routine, &InstallErrorBox);

}  // namespace System
