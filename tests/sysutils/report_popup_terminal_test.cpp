// The pop-up report on a real terminal: a program in a pseudo-terminal
// that leaves an exception unhandled shows the red report screen, waits
// for a key, gives the terminal back and ends with exit code 1.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "runtime/exception_frames.h"
#include "runtime/platform/cell_console.h"
#include "runtime/program.h"
#include "support/pty.h"
#include "support/vt_screen.h"
#include "sysutils/exception_reporting.h"
#include "sysutils/exceptions.h"

namespace {

using namespace SysUtils;
namespace P = System::Platform;

[[noreturn]] void RunChild(int terminal) {
  setsid();
  ioctl(terminal, TIOCSCTTY, 0);
  dup2(terminal, 0);
  dup2(terminal, 1);
  dup2(terminal, 2);
  unsetenv("TAVRIL_CONSOLE");
  setenv("TERM", "xterm", 1);
  System::InstallProgramTopLevelFrame();
  System::TextModeProgram = 1;
  ReportInPopup = 1;
  System::RaiseObjectAt(NewException(&EConvertError::ClassRecord, "'12x' is not a valid\x1b[2J integer value"),
                        reinterpret_cast<const void*>(0x12345));
  std::_Exit(99);  // not reached
}

TEST(ReportPopUpOnATerminal, RedScreenUntilAKeyThenTheTerminalIsGivenBack) {
  TestSupport::Pty pty(80, 25);
  ASSERT_TRUE(pty.Ok());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) RunChild(pty.Slave());

  TestSupport::VtScreen vt(80, 25);
  std::string shown;
  for (int i = 0; i < 50 && shown.find("integer value") == std::string::npos; ++i) shown += pty.Take();
  vt.Feed(shown);
  EXPECT_TRUE(vt.Mode("1049")) << "drawn on the alternate screen";
  EXPECT_EQ(vt.RowText(12).substr(0, 61), "Exception EConvertError in module tests_sysutils at 00012345.");
  // The escape sequence of the message shows as text, it is not obeyed.
  EXPECT_EQ(vt.RowText(13).substr(0, 39), "'12x' is not a valid?[2J integer value ");
  for (int row : {0, 12, 24}) {
    for (int column : {0, 40, 79}) EXPECT_EQ(P::CellAttribute(vt.At(column, row)), 0x4F) << row << "," << column;
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the report waits for a key";

  pty.Type("x");
  pid_t ended = 0;
  for (int i = 0; i < 500 && ended == 0; ++i) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(ended, child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  vt.Feed(pty.Take());
  EXPECT_FALSE(vt.Mode("1049")) << "the normal screen is back";
}

// A program that draws on the terminal itself: the pop-up takes its screen
// over and, after the key, draws the program's screen again.
[[noreturn]] void RunDrawingChild(int terminal) {
  setsid();
  ioctl(terminal, TIOCSCTTY, 0);
  dup2(terminal, 0);
  dup2(terminal, 1);
  dup2(terminal, 2);
  unsetenv("TAVRIL_CONSOLE");
  setenv("TERM", "xterm", 1);
  System::InstallProgramTopLevelFrame();
  System::TextModeProgram = 1;
  ReportInPopup = 1;
  P::CellConsole& console = P::ActiveConsole();
  console.WriteChars(0, 0, "program screen", 14, 0x1E);
  console.Flush();
  System::RaiseObjectAt(NewException(&EConvertError::ClassRecord, "bad"), reinterpret_cast<const void*>(0x12345));
  std::_Exit(99);  // not reached
}

TEST(ReportPopUpOnATerminal, ProgramScreenIsDrawnAgainAfterTheKey) {
  TestSupport::Pty pty(80, 25);
  ASSERT_TRUE(pty.Ok());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) RunDrawingChild(pty.Slave());

  TestSupport::VtScreen vt(80, 25);
  std::string shown;
  for (int i = 0; i < 50 && shown.find("EConvertError") == std::string::npos; ++i) shown += pty.Take();
  vt.Feed(shown);
  EXPECT_EQ(vt.RowText(12).substr(0, 61), "Exception EConvertError in module tests_sysutils at 00012345.");
  EXPECT_EQ(vt.RowText(0).substr(0, 14), "              ");
  EXPECT_EQ(P::CellAttribute(vt.At(0, 0)), 0x4F);

  pty.Type("x");
  int status = 0;
  pid_t ended = 0;
  std::string after;
  for (int i = 0; i < 500 && ended == 0; ++i) {
    after += pty.Take();
    ended = waitpid(child, &status, WNOHANG);
  }
  ASSERT_EQ(ended, child);
  after += pty.Take();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  // Before the program ended, its own cells were drawn again.
  vt.Feed(after.substr(0, after.find("\x1b[?1049l")));
  EXPECT_EQ(vt.RowText(0).substr(0, 14), "program screen");
  EXPECT_EQ(P::CellAttribute(vt.At(0, 0)), 0x1E);
  EXPECT_EQ(vt.RowText(12).substr(0, 20), std::string(20, ' '));
}

}  // namespace
