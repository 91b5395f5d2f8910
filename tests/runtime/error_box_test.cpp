/*
 * Death tests for the error box shown at program termination. The presenter is replaced by
 * PrintBox, which writes "[title|text]" to stderr so the expected regex can tell the box apart
 * from the plain text report. A runtime-error termination must show the box and then the text
 * report, and exit with the error code. A normal halt, or a runtime error while an
 * unhandled-exception hook is set, must show no box.
 */
#include "runtime/error_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/exception_hooks.h"
#include "runtime/exit_procedures.h"
#include "runtime/termination.h"

namespace {

// Brackets and a bar mark the box output, which the regexes match literally, ahead of the report
// line.
void PrintBox(const char* text, const char* title) { std::fprintf(stderr, "[%s|%s]", title, text); }

TEST(ErrorBoxDeathTest, ShownForARuntimeErrorBeforeTheTextReport) {
  EXPECT_EXIT(
      {
        System::ErrorBoxPresenter = PrintBox;
        System::InstallErrorBox();
        System::ExceptionCode = 0xC0000005;
        System::TerminateProgram(216, reinterpret_cast<const void*>(0x1A2F4));
      },
      testing::ExitedWithCode(216),
      "^\\[Quillon RTL\\|Runtime error 216 at 0001A2F4 \\(Exception C0000005\\) TID=1\\.\\]"
      "Runtime error 216 at 0001A2F4 \\(Exception C0000005\\) TID=1\\.\r\n$");
}

// Set before InstallErrorBox. The expected output "saved-ran" shows that the earlier exit
// procedure still runs at a normal halt, and that no box is printed.
void NoteExit() { std::fputs("saved-ran", stderr); }

TEST(ErrorBoxDeathTest, NotShownForANormalEndOrWithAnUnhandledExceptionHook) {
  EXPECT_EXIT(
      {
        System::ErrorBoxPresenter = PrintBox;
        System::ExitProcedure = NoteExit;
        System::InstallErrorBox();
        System::HaltProgram(0);
      },
      testing::ExitedWithCode(0), "^saved-ran$");
  // With the hook set, only the text report reaches stderr. The raise address varies, so any hex
  // digits are accepted.
  EXPECT_EXIT(
      {
        System::ErrorBoxPresenter = PrintBox;
        System::UnhandledExceptionHook = [](System::TObject*, const void*) {};
        System::InstallErrorBox();
        System::RaiseRuntimeError(1);
      },
      testing::ExitedWithCode(1), "^Runtime error 1 at [0-9A-F]+ TID=1\\.\r\n$");
}

}  // namespace
