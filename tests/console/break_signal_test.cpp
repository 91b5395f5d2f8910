// The break signal (SIGINT, as Ctrl-C sends it with the console's terminal
// settings) reaches the console's filter through SystemExceptionHook.
#include <gtest/gtest.h>

#include <csignal>

#include "console/console.h"
#include "runtime/platform/memory_console.h"
#include "runtime/program.h"
#include "runtime/termination.h"

namespace ConsoleTest {
namespace {

namespace P = System::Platform;

void StartConsoleProgram() {
  static P::MemoryConsole screen;
  P::SetActiveConsole(&screen);
  char name[] = "break_test";
  char* argv[] = {name, nullptr};
  System::StartProgram(1, argv);
  Console::ConsoleInit();
}

TEST(BreakSignalDeathTest, IgnoredWhileBreakIsDisabled) {
  EXPECT_EXIT(
      {
        StartConsoleProgram();
        Console::BreakEnabled = 0;
        raise(SIGINT);
        raise(SIGQUIT);
        System::HaltProgram(7);
      },
      testing::ExitedWithCode(7), "");
}

TEST(BreakSignalDeathTest, EndsTheProgramWhileBreakIsEnabled) {
  EXPECT_EXIT(
      {
        StartConsoleProgram();
        raise(SIGINT);
        System::HaltProgram(7);
      },
      testing::KilledBySignal(SIGINT), "");
}

}  // namespace
}  // namespace ConsoleTest
