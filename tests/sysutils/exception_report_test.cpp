// The report of an exception nobody handled: its text, where it is shown,
// and the end of the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exception_test_support.h"
#include "runtime/exception_hooks.h"
#include "runtime/fpu_control.h"
#include "runtime/line_table.h"
#include "runtime/module_table.h"
#include "runtime/platform/memory_console.h"
#include "runtime/platform/popup_screen.h"
#include "runtime/platform/process.h"
#include "runtime/platform/time.h"
#include "runtime/platform/process.h"
#include "runtime/program.h"
#include "runtime/threads.h"
#include "sysutils/exception_report_text.h"
#include "sysutils/exception_reporting.h"
#include "sysutils/exception_routines.h"
#include "sysutils/format.h"
#include "sysutils/presentation_services.h"
#include "sysutils/string_resources.h"

namespace {

using namespace SysUtils;
namespace P = System::Platform;

// Formats as 00012345, the eight-digit address seen in the expected report texts.
const void* const kAt = reinterpret_cast<const void*>(0x00012345);

// The buffer is filled with 'Z' first, so a missing terminator would show as trailing Z
// characters. The returned length must equal strlen, so the text ends exactly at n.
std::string Compose(const char* className, const char* module, const void* address, std::string_view message) {
  const System::ShortString<255> cls(className);
  const System::ShortString<255> msg(message);
  char out[kReportTextSize];
  std::memset(out, 'Z', sizeof out);
  const std::uint32_t n = ComposeReportText(cls.Raw(), module, address, msg.Raw(), out);
  EXPECT_EQ(std::strlen(out), n);
  return std::string(out, n);
}

TEST(ExceptionReportText, ClassModuleAddressThenTheMessageOnItsOwnLine) {
  EXPECT_EQ(Compose("EZeroDivide", "TOOL.EXE", kAt, "Floating point division by zero"),
            "Exception EZeroDivide in module TOOL.EXE at 00012345.\r\nFloating point division by zero");
  // The period is passed but the format does not show it.
  EXPECT_EQ(Compose("E", "M", kAt, "no period"), "Exception E in module M at 00012345.\r\nno period");
  // An empty message still leaves the CR LF that ends the heading line.
  EXPECT_EQ(Compose("E", "M", kAt, ""), "Exception E in module M at 00012345.\r\n");
  // Line feeds inside the message get their carriage return too.
  EXPECT_EQ(Compose("E", "M", kAt, "one\ntwo"), "Exception E in module M at 00012345.\r\none\r\ntwo");
  // A 64-bit address prints as 16 hex digits.
  EXPECT_EQ(Compose("E", "M", reinterpret_cast<const void*>(0x7F0012345678), ""),
            "Exception E in module M at 00007F0012345678.\r\n");
}

// A module with a line table; its "code" is a static array so that its
// addresses are real.
alignas(16) unsigned char fakeCode[1024];
// The line table sits in the same object as the descriptor, after it, so lineTableOffset can be a
// positive offset measured from that field.
struct FakeModuleData {
  System::ModuleDescriptor descriptor;
  unsigned char threadVariables[8];
  unsigned char lines[64];
};
FakeModuleData fakeModule;

bool RegisterFakeModule() {
  static bool done = false;
  if (done) return true;
  System::LineTableBuilder b;
  b.BeginFile("TOOL.PAS");
  b.AddPosition(10, 0);
  b.AddPosition(27, 0x100);
  b.AddPosition(28, 0x120);
  const std::vector<unsigned char> table = b.Finish();
  if (table.size() > sizeof fakeModule.lines) return false;
  std::memcpy(fakeModule.lines, table.data(), table.size());
  fakeModule.descriptor.templateStart = fakeModule.threadVariables;
  fakeModule.descriptor.templateEnd = fakeModule.threadVariables + sizeof fakeModule.threadVariables;
  fakeModule.descriptor.codeBase = fakeCode;
  // The offset is counted from the address of the lineTableOffset field itself to the copied
  // table.
  fakeModule.descriptor.lineTableOffset = static_cast<std::int32_t>(
      fakeModule.lines - reinterpret_cast<const unsigned char*>(&fakeModule.descriptor.lineTableOffset));
  // Hands the descriptor to the runtime; this is how report composition later finds the line table
  // for addresses inside fakeCode.
  System::LibraryEntry(&fakeModule.descriptor, 0);
  done = true;
  return true;
}

TEST(ExceptionReportText, SourcePositionComesBeforeTheMessageWhenKnown) {
  ASSERT_TRUE(RegisterFakeModule());
  const void* at = fakeCode + 0x105;
  const std::string address(Format("%p", {PointerArgument(at)}).View());
  EXPECT_EQ(Compose("ERangeError", "TOOL.EXE", at, "Range check error"),
            std::string("Exception ERangeError in module TOOL.EXE at ") + address +
                ".\r\nFile: TOOL.PAS Line#: 27\r\nRange check error");
}

// A 255-character message cannot fit after the heading, so the composed text is cut at 255. With
// 250 line feeds, each one gains a carriage return, which would also overflow; the cut must never
// leave a lone CR at the end.
TEST(ExceptionReportText, NeverLongerThan255Characters) {
  const std::string full = Compose("EConvertError", "PROGRAM.EXE", kAt, std::string(255, 'x'));
  EXPECT_EQ(full.size(), 255u);
  // 54 characters reach just into the address, enough to show the heading is kept intact while the
  // message is cut.
  EXPECT_EQ(full.substr(0, 54), "Exception EConvertError in module PROGRAM.EXE at 00012");
  // Many line feeds: every carriage return still fits, and a line end is
  // never cut in half.
  const std::string feeds = Compose("E", "M", kAt, std::string(250, '\n'));
  EXPECT_LE(feeds.size(), 255u);
  EXPECT_NE(feeds.back(), '\r');
  for (std::size_t i = 0; i < feeds.size(); ++i) {
    if (feeds[i] == '\n') {
      EXPECT_EQ(feeds[i - 1], '\r') << i;
    }
  }
}

// InsertCarriageReturns puts CR before each LF and counts the terminator in the capacity. A piece
// is copied only if it fits with room for the NUL: "a\nb" in 4 gives "a\r\n", in 3 the CR LF pair
// does not fit so only "a", and "abc" in 1 gives the empty string.
TEST(ExceptionReportText, CarriageReturnsAreInsertedWithinTheCapacity) {
  struct Case {
    const char* text;
    std::uint32_t capacity;
    const char* copy;
  };
  const Case cases[] = {{"a\nb", 16, "a\r\nb"}, {"a\nb", 4, "a\r\n"}, {"a\nb", 3, "a"},
                        {"\n\n", 5, "\r\n\r\n"}, {"abc", 1, ""},    {"abc", 3, "ab"}};
  for (const Case& c : cases) {
    char out[32];
    std::memset(out, 'Z', sizeof out);
    const std::uint32_t n = InsertCarriageReturns(c.text, out, c.capacity);
    EXPECT_STREQ(out, c.copy) << c.text << " in " << c.capacity;
    EXPECT_EQ(n, std::strlen(c.copy));
    EXPECT_EQ(out[c.capacity], 'Z') << "wrote past the capacity";
  }
}

// The module name is the program file name without its directory; the expected value is this test
// binary's name.
TEST(ExceptionReportText, ModuleNameIsTheProgramFileName) {
  char path[256];
  ASSERT_GT(P::QueryProgramPath(path, sizeof path), 0u);
  const System::ShortString<63> name = ReportModuleName();
  EXPECT_EQ(name.View(), "tests_sysutils");
}

// With no string loader the report format cannot be loaded, and the composed text is empty. The
// loader is restored afterwards, since it is a process-wide setting.
TEST(ExceptionReportText, NoStringLoaderMeansNoText) {
  const P::WinLoadStringFunc saved = BoundWinLoadString;
  BoundWinLoadString = nullptr;
  EXPECT_EQ(Compose("E", "M", kAt, "message"), "");
  BoundWinLoadString = saved;
}

// Puts the process-wide report settings back after each test.
class Reporting : public ::testing::Test {
 protected:
  // Saves every process-wide setting the tests below overwrite.
  void SetUp() override {
    savedTextMode_ = System::TextModeProgram;
    savedPopUp_ = ReportInPopup;
    savedInit_ = BoundWinInitialize;
    savedQueue_ = BoundWinCreateMsgQueue;
    savedBox_ = BoundWinMessageBox;
  }
  // Clearing the pop-up console and clock source keeps later tests from using fakes that lived on
  // a finished test's stack.
  void TearDown() override {
    System::TextModeProgram = savedTextMode_;
    ReportInPopup = savedPopUp_;
    BoundWinInitialize = savedInit_;
    BoundWinCreateMsgQueue = savedQueue_;
    BoundWinMessageBox = savedBox_;
    P::SetPopUpConsole(nullptr);
    P::SetClockSource(nullptr);
  }
  std::uint8_t savedTextMode_ = 0, savedPopUp_ = 0;
  P::WinInitializeFunc savedInit_ = nullptr;
  P::WinCreateMsgQueueFunc savedQueue_ = nullptr;
  P::WinMessageBoxFunc savedBox_ = nullptr;
};

// Reads the first n characters of a row, stopping at the screen width.
std::string RowText(const P::CellConsole& screen, std::uint16_t row, std::size_t n) {
  std::string s;
  for (std::uint16_t c = 0; c < n && c < screen.Columns(); ++c) s += static_cast<char>(P::CellChar(screen.At(c, row)));
  return s;
}

// The whole 80x25 screen must carry attribute 0x4F. Row 11 stays blank, the heading starts on row
// 12, and the CR LF puts the message on row 13. ESC and BEL each show as '?', and the pushed key
// must have been consumed.
TEST_F(Reporting, PopUpScreenIsRedWithTheTextFromRow12AndWaitsForAKey) {
  P::MemoryConsole screen(80, 25);
  screen.PushKey('x', 0x2D);
  P::SetPopUpConsole(&screen);
  System::TextModeProgram = 1;
  ReportInPopup = 1;
  Exception* e = NewException(&EZeroDivide::ClassRecord, "Bad\x1b]0;title\x07 input");
  ReportException(e, kAt);
  e->Free();
  for (P::Cell c : screen.Cells()) ASSERT_EQ(P::CellAttribute(c), 0x4F);
  EXPECT_EQ(RowText(screen, 11, 5), "     ");
  EXPECT_EQ(RowText(screen, 12, 51), "Exception EZeroDivide in module tests_sysutils at 0");
  // Control characters of the message show as "?".
  EXPECT_EQ(RowText(screen, 13, 19), "Bad?]0;title? input");
  EXPECT_EQ(screen.PendingKeys(), 0u);
}

// With no key pushed, the wait ends after exactly 5000 ms on the fake clock.
TEST_F(Reporting, PopUpWithoutAKeyWaitsFiveSeconds) {
  P::FakeClock clock;
  P::SetClockSource(&clock);
  P::MemoryConsole screen(80, 25);
  P::SetPopUpConsole(&screen);
  System::TextModeProgram = 1;
  ReportInPopup = 1;
  const std::uint32_t start = clock.Milliseconds();
  Exception* e = NewException(&EAbort::ClassRecord, "x");
  ReportException(e, kAt);
  e->Free();
  EXPECT_EQ(clock.Milliseconds() - start, 5000u);
}

// Records the calls and arguments of the fake window functions. windowId starts at 99, so a passed
// 0 can be told apart from no call at all.
struct BoxCall {
  int initializes = 0, queues = 0, boxes = 0;
  std::uintptr_t queueAnchor = 0, parent = 0, owner = 0;
  std::string text, title;
  std::uint32_t windowId = 99, style = 0;
};
BoxCall box;

// The fake window functions count their calls and record their arguments. The anchor returned by
// the initialize function (0xAB) must be passed on to the queue function. Text, title, window id
// and style are checked as passed to the message box.
TEST_F(Reporting, WindowProgramsGetAMessageBoxAndNestedReportsAreSkipped) {
  box = BoxCall{};
  System::TextModeProgram = 0;
  BoundWinInitialize = [](std::uint32_t) -> std::uintptr_t {
    ++box.initializes;
    return 0xAB;
  };
  BoundWinCreateMsgQueue = [](std::uintptr_t anchor, std::int32_t) -> std::uintptr_t {
    ++box.queues;
    box.queueAnchor = anchor;
    return 1;
  };
  BoundWinMessageBox = [](std::uintptr_t parent, std::uintptr_t owner, const char* text, const char* title,
                          std::uint32_t id, std::uint32_t style) -> std::uint32_t {
    ++box.boxes;
    box.parent = parent;
    box.owner = owner;
    box.text = text;
    box.title = title;
    box.windowId = id;
    box.style = style;
    // A report asked for while this one is shown is skipped.
    ReportException(nullptr, nullptr);
    return 1;
  };
  Exception* e = NewException(&EConvertError::ClassRecord, "bad");
  ReportException(e, kAt);
  e->Free();
  EXPECT_EQ(box.boxes, 1);
  EXPECT_EQ(box.initializes, 1);
  EXPECT_EQ(box.queues, 1);
  EXPECT_EQ(box.queueAnchor, 0xABu);
  EXPECT_EQ(box.parent, 1u);
  EXPECT_EQ(box.owner, 1u);
  EXPECT_EQ(box.text, "Exception EConvertError in module tests_sysutils at 00012345.\r\nbad");
  EXPECT_EQ(box.title, "Application Error");
  EXPECT_EQ(box.windowId, 0u);
  EXPECT_EQ(box.style, 0x4040u);
  // The flag is cleared afterwards: the next report is shown.
  ReportException(nullptr, kAt);
  EXPECT_EQ(box.boxes, 2);
  // A non-Exception object: class name, empty message.
  EXPECT_EQ(box.text, "Exception  in module tests_sysutils at 00012345.\r\n");
}

// With all window functions unset, a window-mode report shows nothing and must not call through a
// null pointer; the test passes if it returns.
TEST_F(Reporting, WithoutTheWindowSystemNothingIsShown) {
  System::TextModeProgram = 0;
  BoundWinInitialize = nullptr;
  BoundWinCreateMsgQueue = nullptr;
  BoundWinMessageBox = nullptr;
  Exception* e = NewException(&EConvertError::ClassRecord, "bad");
  ReportException(e, kAt);  // no crash, nothing to look at
  e->Free();
  SUCCEED();
}

// ---- unhandled exceptions end the program

[[gnu::noinline]] void DivideX87(long double a, long double b) {
  volatile long double x = a, y = b;
  volatile long double r = x / y;
  (void)r;
  System::FpWait();
}

// The child's standard output goes to its standard error, where the death
// test looks.
void StandardOutputToStandardError() { dup2(2, 1); }

// An unhandled EZeroDivide in text mode without a pop-up prints the report on standard output and
// exits with code 1. The address is a real code address, so 8 to 16 digits are accepted.
TEST(UnhandledExceptionDeathTest, TextModeReportOnStandardOutputThenExitCode1) {
  EXPECT_EXIT(
      {
        System::InstallProgramTopLevelFrame();
        StandardOutputToStandardError();
        System::TextModeProgram = 1;
        ReportInPopup = 0;
        System::ResetCoprocessor();
        DivideX87(1.0L, 0.0L);
      },
      testing::ExitedWithCode(1),
      "^Exception EZeroDivide in module tests_sysutils at [0-9A-F]{8,16}\\.\r\nFloating point division by zero$");
}

// The pop-up is asked for, but with the child's console set by this variable the report still
// appears on standard output.
TEST(UnhandledExceptionDeathTest, ReportGoesToStandardOutputWhenThereIsNoPopUpScreen) {
  EXPECT_EXIT(
      {
        System::InstallProgramTopLevelFrame();
        StandardOutputToStandardError();
        setenv("TAVRIL_CONSOLE", "memory", 1);
        System::TextModeProgram = 1;
        ReportInPopup = 1;
        System::RaiseObjectAt(NewException(&EConvertError::ClassRecord, "'x' is not a valid integer value"),
                              reinterpret_cast<const void*>(0xABCDEF));
      },
      testing::ExitedWithCode(1),
      "^Exception EConvertError in module tests_sysutils at 00ABCDEF\\.\r\n'x' is not a valid integer value$");
}

// The worker's unhandled exception is reported and ends the whole process with code 1, before the
// main thread's wait returns and reaches _Exit(50).
TEST(UnhandledExceptionDeathTest, FromASecondThreadTheReportEndsTheWholeProgram) {
  EXPECT_EXIT(
      {
        System::InstallProgramTopLevelFrame();
        StandardOutputToStandardError();
        System::TextModeProgram = 1;
        ReportInPopup = 0;
        std::uint32_t id = 0;
        System::StartThread(
            0, 0,
            [](void*) -> std::uint32_t {
              System::RaiseObjectAt(NewException(&EInvalidCast::ClassRecord, "from the worker"),
                                    reinterpret_cast<const void*>(0x4242));
            },
            nullptr, 0, &id);
        std::uint32_t waitFor = id;
        P::DosWaitThread(&waitFor, P::DCWW_WAIT);
        std::_Exit(50);  // not reached: the report ends the process
      },
      testing::ExitedWithCode(1), "^Exception EInvalidCast in module tests_sysutils at 00004242\\.\r\nfrom the worker$");
}

// An unhandled EAbort prints nothing at all but still ends the program with exit code 1.
TEST(UnhandledExceptionDeathTest, AbortEndsTheProgramSilently) {
  EXPECT_EXIT(
      {
        System::InstallProgramTopLevelFrame();
        StandardOutputToStandardError();
        System::TextModeProgram = 1;
        ReportInPopup = 0;
        Abort();
      },
      testing::ExitedWithCode(1), "^$");
}

}  // namespace
