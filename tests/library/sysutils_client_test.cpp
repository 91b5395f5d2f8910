// A client program of the shared library that uses the standard
// utilities: it starts, initialises them, and a fault it leaves unhandled
// is reported on standard output and ends it with exit code 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "runtime/fpu_control.h"
#include "runtime/program.h"
#include "runtime/termination.h"
#include "sysutils/exception_routines.h"
#include "sysutils/sysutils_initialization.h"
#include "support/processor_faults.h"

namespace {

using TestSupport::DivideInt;

void StartClient() {
  dup2(2, 1);  // the death test looks at standard error
  setenv("TAVRIL_CONSOLE", "memory", 1);  // no terminal for a pop-up
  char name[] = "client";
  char* argv[] = {name, nullptr};
  System::StartProgram(1, argv);
  SysUtils::InitializeSysUtils();
}

TEST(SysUtilsClientDeathTest, UnhandledFaultIsReportedAndEndsWithExitCode1) {
  EXPECT_EXIT(
      {
        StartClient();
        DivideInt(7, 0);
      },
      testing::ExitedWithCode(1),
      "^Exception EDivByZero in module tests_library at [0-9A-F]{8,16}\\.\r\nDivision by zero$");
}

TEST(SysUtilsClientDeathTest, AbortEndsQuietly) {
  EXPECT_EXIT(
      {
        StartClient();
        SysUtils::Abort();
      },
      testing::ExitedWithCode(1), "^$");
}

}  // namespace
